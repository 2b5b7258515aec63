// The history of runs as a file a spreadsheet or a script reads: the same
// columns in every format, one run a row, in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run_history.h"

enum class HistoryFormat { Csv, Tsv, Json };

// "csv", "tsv" or "json".
std::optional<HistoryFormat> parseHistoryFormat(const std::string& name);

// The columns: mode, value, shown, ended (ISO 8601 local time with its UTC
// offset), duration (seconds, to the millisecond), seeded (true/false),
// version. CSV quotes as RFC 4180 asks (CRLF line ends); TSV writes a tab,
// newline, carriage return or backslash in a field as \t \n \r \\; JSON is an
// array of objects. Every format has its header even with no runs (JSON: []).
std::string formatHistory(const std::vector<engine::RunRecord>& runs, HistoryFormat format);

// "2027-01-04T09:30:00+09:00": the local time of a Unix time at an offset.
std::string isoLocalTime(int64_t unixSeconds, int32_t utcOffsetSeconds);
