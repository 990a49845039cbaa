#pragma once

#include "WindowManagerUI.h"
#include "WindowWnd.h"

namespace SkinUI {

class CDateTimeUI;

// The native date picker that a date control lays over itself while it has the focus. It
// deletes itself on its final message, and only there: the window holds that message back
// while one of the picker's messages is being handled. The date control can detach it first,
// when the control goes while the picker is open. It reaches the window's manager only while
// the manager is there: the final message may come after the manager went.
class CDateTimeWnd final : public CWindowWnd
{
public:
    CDateTimeWnd();

    // Creates the window over the owner when there is none yet, hands it the owner's date,
    // shows it and gives it the keyboard focus; false when no window could be made. Once it
    // has returned true the object may be gone: a handler the opening reached may have taken
    // the owner away.
    bool Open(CDateTimeUI *owner);
    void Detach() { m_owner = nullptr; }

    const wchar_t *GetWindowClassName() const override;
    const wchar_t *GetSuperClassName() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    ~CDateTimeWnd() = default;

    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    void EndWithKey(int mode);

    CDateTimeUI *m_owner;
    CWindowManagerUI::Reference m_manager;
    bool m_initialised;
};

} // namespace SkinUI
