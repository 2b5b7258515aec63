// Every key the game looks up in the string files, with the fallback its
// callers pass and, for texts used as printf formats, the argument list.
// The string-file checks and LocalizedFormat's callers walk this table.
#pragma once

#include <cstring>

struct LocalizedKey {
    const char* key;
    // true: callers pass the key itself as fallback; false: the empty string.
    // The reminder messages 01, 02 and 06 pass the key from the scheduler and
    // the empty string from the settings screen; the scheduler's choice is kept.
    bool fallbackIsKey;
    // One char per printf argument: 'i' int, 'd' double, 's' C string.
    const char* signature;
    // false: plain text, never used as a format (its '%' are literal).
    bool isFormat;
};

inline constexpr LocalizedKey kLocalizedKeys[] = {
    {"MenuHintOrder", false, "", false},
    {"MenuHintPosition", false, "", false},
    {"MenuHintMatrix", false, "", false},
    {"PlayOrderInfoLevel", true, "i", true},
    {"PlayOrderInfoStart", true, "i", true},
    {"PlayOrderTipMemory", true, "ii", true},
    {"PlayOrderTipClick", true, "ii", true},
    {"PlayMatrixInfoScore", true, "i", true},
    {"PlayMatrixInfoStart", true, "i", true},
    {"PlayMatrixTipClick", true, "ii", true},
    {"BmpPlayResultTitle", false, "", false},
    {"PlayResultScore", true, "", false},
    {"PlayResultBest", true, "", false},
    {"PlayOrderShareText01", true, "i", true},
    {"PlayOrderShareText02", true, "i", true},
    {"PlayOrderShareText03", true, "d", true},
    {"PlayOrderShareText04", true, "", false},
    {"PlayPositionShareText01", true, "", false},
    {"PlayPositionShareText02", true, "ss", true},
    {"PlayPositionShareText03", true, "d", true},
    {"PlayPositionShareText04", true, "", false},
    {"PlayMatrixShareText01", true, "i", true},
    {"PlayMatrixShareText02", true, "i", true},
    {"PlayMatrixShareText03", true, "d", true},
    {"PlayMatrixShareText04", true, "", false},
    {"OptionWeekTitle", false, "", false},
    {"OptionWeekSun", false, "", false},
    {"OptionWeekMon", false, "", false},
    {"OptionWeekTue", false, "", false},
    {"OptionWeekWed", false, "", false},
    {"OptionWeekThu", false, "", false},
    {"OptionWeekFri", false, "", false},
    {"OptionWeekSat", false, "", false},
    {"OptionTimeTitle", false, "", false},
    {"NotificationMessage01", true, "", false},
    {"NotificationMessage02", true, "", false},
    {"NotificationMessage03", true, "i", true},
    {"NotificationMessage04", true, "ii", true},
    {"NotificationMessage05", true, "i", true},
    {"NotificationMessage06", true, "", false},
    // The window's word after a share and when a store page is asked for.
    {"NoticeShareSaved", false, "s", true},
    {"NoticeShareNotSaved", false, "", false},
    {"NoticeShareClipboard", false, "", false},
    {"NoticeShareClipboardWhileOpen", false, "", false},
    {"NoticeShareMessageFile", false, "s", true},
    {"NoticeStorePage", false, "s", true},
    {"MoreApp2App", true, "", false},
    // The window's notices when a save does not land, or the store cannot
    // be made at all.
    {"NoticeSaveFailed", false, "", false},
    {"NoticeStoreFailed", false, "", false},
    // The browser page only: its notice when the settings store refuses a
    // write (full, or refused outright), the canvas's accessible name, and its
    // lines for a picture the browser took away and for a browser without WebGL.
    {"WebRecordsFull", false, "", false},
    {"WebRecordsRefused", false, "", false},
    {"WebCanvasLabel", false, "", false},
    {"WebPicturePaused", false, "", false},
    {"WebNoWebGL", false, "", false},
    // The progress screen, and its summary for a screen reader.
    {"ProgressTitle", false, "", false},
    {"ProgressEmpty", false, "", false},
    {"ProgressRangeMonth", false, "", false},
    {"ProgressRangeYear", false, "", false},
    {"ProgressRangeAll", false, "", false},
    {"ProgressDownload", false, "", false},
    {"ProgressLegendRuns", false, "", false},
    {"ProgressLegendBest", false, "", false},
    {"ProgressLegendMedian", false, "", false},
    {"ProgressNotPlayed", false, "", false},
    {"ProgressNoneInRange", false, "", false},
    {"ProgressRuns", true, "i", true},
    {"ProgressBest", true, "ss", true},
    {"ProgressDate", true, "iii", true},
    {"ProgressTimeShown", true, "s", true},
    {"ProgressStreak", true, "ii", true},
    {"ProgressSummaryMode", true, "sssi", true},
    {"ProgressSummaryNone", true, "s", true},
};

// The table entry for a key, or nullptr when the game never asks for it.
inline const LocalizedKey* findLocalizedKey(const char* key) {
    for (const auto& entry : kLocalizedKeys)
        if (key && std::strcmp(entry.key, key) == 0) return &entry;
    return nullptr;
}
