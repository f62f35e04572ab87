#pragma once
// What the calendar window needs of the main window: the calendar options, the last
// folder, and opening or creating a training window. The main window implements it;
// tests hand the window a small fake.
#include <cstdint>
#include <string>

#include "core/untTypes.h"
#include "platform/datetime.h"

namespace pelm {

class ICalendarHost {
public:
    virtual ~ICalendarHost() = default;
    // The folder searched (never empty: the user data folder when none is set).
    virtual std::string CalendarPath() const = 0;
    virtual int CalendarWeeks() const = 0;             // 4..26
    virtual std::uint8_t CalendarLegend() const = 0;   // DescribeHeader bits; bit 0 the date
    virtual std::string LastDir() const = 0;
    virtual void SetLastDir(const std::string& folder) = 0;
    // The form colour document windows take at creation.
    virtual TColor DialogColor() const = 0;
    // Opens a training file in a training window; false when nothing was opened (the
    // reason was shown).
    virtual bool OpenTrainingFile(const std::string& fileName) = 0;
    // A new training window whose recording date is day (at midnight), on its general page.
    virtual void NewTrainingOn(TDateTime day) = 0;
};

}  // namespace pelm
