#pragma once
// One case of `quorvel rate`: what a nominal rate compounded C times a year
// is as an effective annual rate and as the rate of each of P payments a
// year; or, given the effective rate, the nominal one.
//
//   --rate 6 --compounding semi-annual --per-year 12
//     -> effective 6.090000%, periodic 0.493862%
//   --effective 6.09 --compounding 2 -> nominal 6.000000%

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/rate_entries.h"
#include "cli/table_output.h"

namespace quorvel {

// Why a count a year of 0 leaves no periodic rate, as tvm and rate say it.
inline constexpr std::string_view NoPaymentsAYear = "--per-year: there must be at least 1 payment a year";
inline constexpr std::string_view NoCompoundingAYear = "--compounding: interest must compound at least once a year";

// How often, as a person says it: "once a year", "twice a year", "12 times a year".
std::string timesAYear(int count);

// The entries from their texts, in the order of `options`. Throws
// UsageError naming the option: a rate that is no number, neither or both of
// --rate and --effective, a count that is no whole number from 1 to
// MostPeriodsAYear, a rate at or below -100% a period. A count of 0 is
// read: the figures refuse it, as tvm's do.
RateEntries rateEntries(std::span<const EntryOption> options, std::span<const std::optional<std::string>> texts);

TableShape rateTableShape();

// One row a payment frequency: the nominal and effective annual rates, the
// frequency and its periodic rate, each a percent to 6 decimals. A rate too
// large to show, or a count a year of 0, throws Failure saying so.
void writeRateTable(const RateEntries& entries, const std::optional<Cell>& caseLabel, TableOutput& table);

// The same figures for people, a line each, then the periodic rates; one
// of many cases after a blank line and its label ("Case bank").
void writeRateText(const RateEntries& entries, const std::optional<Cell>& caseLabel, OutputBuffer& out);

}  // namespace quorvel
