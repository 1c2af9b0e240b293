// PDF date strings ("D:YYYYMMDDHHmmSS" and a zone part) and elapsed time.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/date_time.h"

namespace pdf {

// The current local time as a date-time value.
double NowDateTime();
// The current local time, with the zone offset in force now.
std::string NowToPDFDate();
// DateTime (a local time) with the zone offset in force at the time of the
// call; with AddZoneOffset the offset is first added to the value, which
// turns a UTC value into local time.
std::string DateTimeToPDFDate(bool AddZoneOffset, double DateTime);
// Whole milliseconds from Time to now, rounded down and held to the 32-bit
// range; Time is local time unless IsUTC.
int32_t MillisecondsSince(const TSystemTime& Time, bool IsUTC);

// The zone part of a PDF date for an offset in minutes east of UTC:
// "Z", or "+HH'mm'" / "-HH'mm'".
std::string PDFZoneText(int OffsetMinutes);

}  // namespace pdf
