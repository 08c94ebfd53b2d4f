// Packed DOS dates from the broken-down local time a host gives, with the range DOS dates
// can hold.
#ifndef TENVO_DOS_DOS_DATES_H_
#define TENVO_DOS_DOS_DATES_H_

#include <cstdint>

#include "dos/dos_services.h"

namespace tenvo {

// Packs a local time (full year, month 1-12, day 1-31, second up to 60): a time before 1980
// packs as 1 January 1980 00:00:00, one after 2107 as 31 December 2107 23:59:58. A time the
// host could not convert (known false) packs as the earliest.
void PackDateTime(const DateTimeParts& local, bool known, std::uint16_t& date,
                  std::uint16_t& time_of_day);

}  // namespace tenvo

#endif  // TENVO_DOS_DOS_DATES_H_
