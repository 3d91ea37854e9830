#pragma once

// The question a form asks when it closes on a record being inserted or edited.

#include <QString>

namespace zentio::db {
class DataSet;
}

namespace zentio::ui {

inline constexpr const char* kSavePendingRecordQuestion = "¿Desea guardar los cambios del registro?";

// Asks whether to save the dataset's pending record: Yes posts it, No cancels it, Cancel keeps it. A post the
// server refuses goes to the application's error handler and keeps the record on screen. Answers whether the
// form may close; true at once when nothing is pending.
bool resolvePendingRecord(db::DataSet& dataset, const QString& caption = {});

}  // namespace zentio::ui
