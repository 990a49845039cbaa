/*
 * Keeps the wide message narrowed with code page 0, so that what() can return it as a narrow
 * string, together with the system error code.
 */
#include "utils/Exception.h"

#include "utils/Strings.h"

namespace Utils {

Exception::Exception(const std::wstring &message, unsigned long systemError)
    : message_(ToNarrowString(message, 0)), systemError_(systemError)
{
}

const char *Exception::what() const noexcept
{
    return message_.c_str();
}

} // namespace Utils
