#pragma once

#include <exception>
#include <string>

namespace Utils {

// Thrown only when a pipe or a child process cannot be made. The message is kept as text in
// the system ANSI code page; the system's error code, where the system gave one, says why.
class Exception : public std::exception
{
public:
    explicit Exception(const std::wstring &message = std::wstring(), unsigned long systemError = 0);
    const char *what() const noexcept override;
    unsigned long SystemError() const noexcept { return systemError_; }

private:
    std::string message_;
    unsigned long systemError_;
};

} // namespace Utils
