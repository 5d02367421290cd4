// The table of results, printed a line at a time as they come in.
#pragma once

#include "bench/Timing.h"

#include <string>

namespace Bench {

struct Unit {
    const char* suffix;
    int decimals;
};

inline constexpr Unit kCount = {"", 0};
inline constexpr Unit kMilliseconds = {" ms", 2};
inline constexpr Unit kKibibytes = {" KiB", 1};
inline constexpr Unit kMebibytes = {" MiB", 2};

class Table {
public:
    // Prints the names of the columns.
    Table();

    void heading(const std::string& text);
    // A time that should be at most `limit` times its floor.
    void ratio(const std::string& what, Seconds measured, Seconds floor, double limit);
    // A figure that should be at most `limit`.
    void amount(const std::string& what, double measured, double limit, Unit unit);
    // Figures without a target, which show what the machine itself does.
    void comparison(const std::string& what, Seconds measured, Seconds floor);
    void comparison(const std::string& what, double measured, Unit unit);
    void summary() const;

private:
    const char* verdict(bool reached);

    int figures_ = 0;
    int reached_ = 0;
};

} // namespace Bench
