// How one boot of a damaged stream may end. Every stream the link step
// accepts must end in one of the first four; anything else is a violation.
#pragma once

namespace stream_campaign {

enum class Outcome {
  HandOff,         // "done!", the kernel's lines maintained, the jump to 0x80001000
  PropertiesHalt,  // "Incorrect LZMA stream properties!" and the halt
  SizeHalt,        // "Incorrect kernel size in LZMA stream!" and the halt
  DataErrorHalt,   // "Decompressing kernel... failed, data error!" and the halt
  RefusedByLink,   // shorter than the header: the link step refuses it, nothing boots
  Other,           // none of these: always a violation
};

constexpr int kOutcomeCount = 6;

inline const char* to_string(Outcome outcome) {
  switch (outcome) {
    case Outcome::HandOff: return "hand-off";
    case Outcome::PropertiesHalt: return "properties halt";
    case Outcome::SizeHalt: return "size halt";
    case Outcome::DataErrorHalt: return "data-error halt";
    case Outcome::RefusedByLink: return "refused by the link step";
    case Outcome::Other: return "other";
  }
  return "?";
}

}  // namespace stream_campaign
