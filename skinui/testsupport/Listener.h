#pragma once

#include "Delegate.h"

#include <functional>
#include <utility>

namespace SkinUI {
namespace Testing {

// A listener (init, destroy, event, notify…) that runs a test's action with the listener's
// parameter; what the action returns goes back to the list that called it.
class Listener
{
public:
    explicit Listener(std::function<bool(void *)> action) : m_action(std::move(action)) {}
    CFunctionDelegate Delegate() { return CFunctionDelegate(&Run, this); }

private:
    static bool Run(void *self, void *parameter)
    {
        return static_cast<Listener *>(self)->m_action(parameter);
    }
    std::function<bool(void *)> m_action;
};

} // namespace Testing
} // namespace SkinUI
