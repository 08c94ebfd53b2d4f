/*
 * Converts between broken-down times and packed DOS words: year since 1980, month and day take 7,
 * 4 and 5 bits; hour, minute and half seconds take 5, 6 and 5.
 */
#include "dos/dos_dates.h"

namespace tenvo {

void PackDateTime(const DateTimeParts& local, bool known, std::uint16_t& date,
                  std::uint16_t& time_of_day) {
  if (!known || local.year < 1980) {
    date = (0 << 9) | (1 << 5) | 1;
    time_of_day = 0;
    return;
  }
  // The 7-bit year ends at 1980 + 127 = 2107.
  if (local.year > 2107) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time_of_day = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<std::uint16_t>(((local.year - 1980) << 9) | (local.month << 5) | local.day);
  // A leap second of 60 would halve to 30 and unpack as 60, so it is held at 29.
  time_of_day = static_cast<std::uint16_t>((local.hour << 11) | (local.minute << 5) |
                                           (local.second > 59 ? 29 : local.second / 2));
}

// No field is checked: 0 gives month 0, day 0 of 1980.
DateTimeParts UnpackDateTime(std::uint32_t packed) {
  std::uint16_t time_of_day = static_cast<std::uint16_t>(packed & 0xFFFF);
  std::uint16_t date = static_cast<std::uint16_t>(packed >> 16);
  DateTimeParts parts;
  parts.year = static_cast<std::uint16_t>(1980 + (date >> 9));
  parts.month = (date >> 5) & 0x0F;
  parts.day = date & 0x1F;
  parts.hour = time_of_day >> 11;
  parts.minute = (time_of_day >> 5) & 0x3F;
  parts.second = static_cast<std::uint16_t>(2 * (time_of_day & 0x1F));
  return parts;
}

}  // namespace tenvo
