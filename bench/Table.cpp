#include "bench/Table.h"

#include <array>
#include <cstdio>

namespace Bench {
namespace {

constexpr Unit kNanoseconds = {" ns", 1};
constexpr Unit kMicroseconds = {" us", 2};
constexpr Unit kTimes = {"x", 2};

std::string Text(double number, Unit unit)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f%s", unit.decimals, number, unit.suffix);
    return text.data();
}

std::string Text(Seconds time)
{
    const double seconds = time.count();
    if (seconds < 1e-6)
        return Text(seconds * 1e9, kNanoseconds);
    return seconds < 1e-3 ? Text(seconds * 1e6, kMicroseconds) : Text(seconds * 1e3, kMilliseconds);
}

void PrintRow(const std::string& what, const std::string& measured, const std::string& floor, const std::string& ratio,
              const std::string& limit, const char* verdict)
{
    std::printf("  %-52s %10s %10s %7s %10s  %s\n", what.c_str(), measured.c_str(), floor.c_str(), ratio.c_str(),
                limit.c_str(), verdict);
    std::fflush(stdout);
}

} // namespace

Table::Table()
{
    PrintRow("", "median", "floor", "ratio", "limit", "");
}

void Table::heading(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Table::ratio(const std::string& what, Seconds measured, Seconds floor, double limit)
{
    const double times = measured / floor;
    PrintRow(what, Text(measured), Text(floor), Text(times, kTimes), Text(limit, kTimes), verdict(times <= limit));
}

void Table::amount(const std::string& what, double measured, double limit, Unit unit)
{
    PrintRow(what, Text(measured, unit), "", "", Text(limit, unit), verdict(measured <= limit));
}

void Table::comparison(const std::string& what, Seconds measured, Seconds floor)
{
    PrintRow(what, Text(measured), Text(floor), Text(measured / floor, kTimes), "", "");
}

void Table::comparison(const std::string& what, double measured, Unit unit)
{
    PrintRow(what, Text(measured, unit), "", "", "", "");
}

void Table::summary() const
{
    // scripts/bench looks for this line.
    std::printf("\nTargets reached: %d of %d.\n", reached_, figures_);
}

const char* Table::verdict(bool reached)
{
    ++figures_;
    reached_ += reached;
    return reached ? "reached" : "MISSED";
}

} // namespace Bench
