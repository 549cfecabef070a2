// Lines for standard error, each in one write so that no other output splits it.
#pragma once

#include <string_view>

namespace zorvindle {

void report(int err_fd, std::string_view text);

// "zorvindle: WHAT: the text of error"
void report_error(int err_fd, const char* what, int error);

}  // namespace zorvindle
