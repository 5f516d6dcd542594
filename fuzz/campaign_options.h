// The command-line options every campaign takes: which seed, how many cases
// or for how long, or one case alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace campaign {

struct CommonOptions {
  uint64_t seed = 1;
  std::optional<uint64_t> count;
  std::optional<double> seconds;
  std::optional<uint64_t> single_case;

  // Takes --seed, --count, --seconds or --case with its value; false for any
  // other option. Throws std::invalid_argument or std::out_of_range on a bad number.
  bool take(const std::string& option, const std::string& value) {
    if (option == "--seed") seed = std::stoull(value);
    else if (option == "--count") count = std::stoull(value);
    else if (option == "--seconds") seconds = std::stod(value);
    else if (option == "--case") single_case = std::stoull(value);
    else return false;
    return true;
  }

  // Without --count or --seconds, 100 cases.
  void finish() {
    if (!count && !seconds) count = 100;
  }

  // Reads a command line of options each followed by its value: the common
  // ones here, any other through `own`, which returns false for an option
  // it does not take (and may throw as take() does). False for an unknown
  // option, a missing value or a bad number.
  bool read(int argc, char** argv, const std::function<bool(const std::string&, const std::string&)>& own) {
    for (int i = 1; i < argc; i++) {
      const std::string option = argv[i];
      if (i + 1 == argc) return false;
      const std::string value = argv[++i];
      try {
        if (!take(option, value) && !own(option, value)) return false;
      } catch (const std::exception&) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace campaign
