// The command-line options every campaign takes: which seed, how many cases
// or for how long, or one case alone.
#pragma once

#include <cstdint>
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
};

}  // namespace campaign
