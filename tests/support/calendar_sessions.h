#pragma once
// Training files for the calendar tests: a session recorded at a given moment with a
// given title, written as the program writes it.
#include <gtest/gtest.h>

#include <string>

#include "core/untTypes.h"
#include "core/untVtg.h"
#include "platform/datetime.h"

namespace pelm::test {

inline TDateTime At(int y, int m, int d, int hour = 0, int minute = 0) {
    return EncodeDate(y, m, d) + EncodeTime(hour, minute, 0, 0);
}

inline void WriteSession(const std::string& path, TDateTime date, const std::string& title) {
    TTraining training;
    EmptyTraining(training);
    InitTrainingHeader(training.Header);
    training.Header.ContentType = ContentTraining;
    training.Header.FileType = FileTypeVtg;
    training.Header.Date = date;
    training.Header.Title.set(title);
    training.Header.Name.set("Ann");
    ASSERT_TRUE(WriteVtgFile(path, training, false)) << path;
}

}  // namespace pelm::test
