/*
 * Wraps an anonymous pipe whose two ends are both made inheritable when it is created. An owner
 * hands one end to a child; handing it strips inheritance from the other end. Once the child has
 * started, the owner closes the end it handed over.
 */
#include "utils/Pipe.h"

#include "utils/CloseHandleAndClear.h"
#include "utils/Exception.h"

namespace Utils {

Pipe::Pipe(int32_t readOption, int32_t writeOption)
    : readOption_(readOption), writeOption_(writeOption)
{
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    if (!CreatePipe(&readEnd_, &writeEnd_, &attributes, 0)) {
        const DWORD error = GetLastError();
        // Both ends are closed before the error code is thrown, and the code is read first so that
        // closing cannot overwrite it.
        Close();
        throw Exception(std::wstring(), error);
    }
}

Pipe::~Pipe()
{
    Close();
}

void Pipe::Close()
{
    CloseHandleAndClear(writeEnd_);
    CloseHandleAndClear(readEnd_);
}

HANDLE Pipe::GiveReadEndToChild()
{
    // Only the child's end stays inheritable, so the child does not also hold the parent's end.
    SetHandleInformation(writeEnd_, HANDLE_FLAG_INHERIT, 0);
    return readEnd_;
}

HANDLE Pipe::GiveWriteEndToChild()
{
    SetHandleInformation(readEnd_, HANDLE_FLAG_INHERIT, 0);
    return writeEnd_;
}

void Pipe::CloseReadEnd()
{
    CloseHandleAndClear(readEnd_);
}

void Pipe::CloseWriteEnd()
{
    CloseHandleAndClear(writeEnd_);
}

} // namespace Utils
