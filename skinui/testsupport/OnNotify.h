/*
 * Registers itself as a notifier on a window manager for as long as it lives and runs a test's
 * action on matching notifications. It must be destroyed before that manager, because the
 * destructor unregisters through the stored reference.
 */
#pragma once

#include "WindowInterfaces.h"
#include "WindowManagerUI.h"

#include <functional>
#include <string>
#include <utility>

namespace SkinUI {
namespace Testing {

// Runs an action on every notification of one type while it is registered.
class OnNotify : public INotifyUI
{
public:
    OnNotify(CWindowManagerUI &manager, const wchar_t *type,
             std::function<void(NotifyMessage &)> action)
        : m_manager(manager), m_type(type), m_action(std::move(action))
    {
        m_manager.AddNotifier(this);
    }
    ~OnNotify() { m_manager.RemoveNotifier(this); }
    OnNotify(const OnNotify &) = delete;
    OnNotify &operator=(const OnNotify &) = delete;

    void Notify(NotifyMessage &message) override
    {
        // Compares the type by value with the stored string; every other type is ignored.
        if (message.type == m_type.c_str())
            m_action(message);
    }

private:
    CWindowManagerUI &m_manager;
    std::wstring m_type;
    std::function<void(NotifyMessage &)> m_action;
};

} // namespace Testing
} // namespace SkinUI
