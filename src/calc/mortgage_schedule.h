#pragma once
// Menu entry 4: the month-by-month Canadian mortgage schedule (its figures
// in figures/schedule.h), a year per screen closed by the totals to date,
// and on request the same on paper.

#include <string_view>

#include "figures/schedule.h"
#include "forms/session.h"

namespace quorvel {

// The error notice for entries that cannot make a schedule, or an empty
// text when they can.
std::string_view scheduleRefusal(const ScheduleEntries& entries);

void MortgageSchedule(Session& session);

}  // namespace quorvel
