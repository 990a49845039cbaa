#pragma once

#include "WindowImplBase.h"

namespace SkinUI {
namespace Testing {

// A skinned window made from inline skin XML whose final message deletes the object, and with
// it the window's manager, as the window class's own pattern has it. gone is set just before.
class SelfDeletingFrame : public WindowImplBase
{
public:
    SelfDeletingFrame(const wchar_t *skin, bool &gone) : m_skin(skin), m_gone(gone) {}
    const wchar_t *GetWindowClassName() const override { return L"SkinUITestSelfDeletingFrame"; }
    const wchar_t *GetSkinFolder() override { return L""; }
    const wchar_t *GetSkinFile() override { return m_skin; }
    void OnFinalMessage(HWND window) override
    {
        WindowImplBase::OnFinalMessage(window);
        m_gone = true;
        delete this;
    }
    CControlUI *Named(const wchar_t *name) { return m_manager.FindControlByName(name); }

private:
    const wchar_t *m_skin;
    bool &m_gone;
};

} // namespace Testing
} // namespace SkinUI
