/*
 * Implements an option button whose selected flag is kept both in m_selected and as a bit of the
 * button state word. Group membership lives in the window's option groups. The option joins when
 * it is bound to a window or given a group, and leaves when it is destroyed, moved to another
 * window or regrouped. Selecting a grouped option deselects every other member of that group
 * before notifying. Painting prefers the selected images and colours, and otherwise paints as a
 * button that is never pushed.
 */
#include "OptionUI.h"

#include "FrameScope.h"
#include "GdiPainter.h"
#include "ValueText.h"
#include "WindowManagerUI.h"

#include <cwchar>

namespace SkinUI {

const wchar_t *const COptionUI::kClassName = L"Option";

namespace {

using ValueText::Is;

// Hides the pushed bit of a state word while the button's painting runs: a pushed option
// never shows the pushed images or colours.
class PushedHidden
{
public:
    // Records the pushed bit and clears it; the destructor ORs the recorded bit back, so the state
    // word ends as it began even when painting returns early.
    explicit PushedHidden(UINT &state) : m_state(state), m_pushed(state & StatePushed)
    {
        m_state &= ~StatePushed;
    }
    PushedHidden(const PushedHidden &) = delete;
    PushedHidden &operator=(const PushedHidden &) = delete;
    ~PushedHidden() { m_state |= m_pushed; }

private:
    UINT &m_state;
    UINT m_pushed;
};

} // namespace

COptionUI::COptionUI() : m_selected(false), m_selectedBkColor(0), m_selectedTextColor(0) {}

COptionUI::~COptionUI()
{
    LeaveGroup();
}

const wchar_t *COptionUI::GetClass() const
{
    return kClassName;
}

void *COptionUI::GetInterface(const wchar_t *name)
{
    if (name && wcscmp(name, kClassName) == 0)
        return this;
    return CButtonUI::GetInterface(name);
}

// An option that goes to another window leaves the group of the window it leaves and joins
// the group of that name in the other one.
void COptionUI::SetManager(CWindowManagerUI *manager, CControlUI *parent, bool initialise)
{
    FrameScope frames;
    // Asked before the base call replaces m_manager, so LeaveGroup still reaches the old window's
    // groups.
    const bool leaving = IsLeaving(manager);
    if (leaving)
        LeaveGroup();
    CControlUI::SetManager(manager, parent, initialise);
    // A group set before the option had a window was not joined then, since JoinGroup needs
    // m_manager; it is joined here.
    if (initialise || leaving)
        JoinGroup();
}

bool COptionUI::Activate()
{
    FrameScope frames;
    if (!CButtonUI::Activate())
        return false;
    // Selection follows only a successful activation; a grouped option clicked while already
    // selected stays selected.
    SetSelected(m_group.IsEmpty() ? !m_selected : true, true);
    return true;
}

// The selected flag survives disabling.
void COptionUI::SetEnabled(bool enabled)
{
    FrameScope frames;
    CControlUI::SetEnabled(enabled);
    // Masking with StateSelected clears every other state bit, hot and pushed among them, but
    // keeps the selected one.
    if (!IsEnabled())
        m_buttonState &= StateSelected;
}

void COptionUI::SetSelected(bool selected, bool sendNotify)
{
    FrameScope frames;
    // An unchanged value returns at once, which also stops the recursion when group members
    // deselect each other.
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (selected)
        m_buttonState |= StateSelected;
    else
        m_buttonState &= ~StateSelected;
    if (m_manager) {
        if (!m_group.IsEmpty()) {
            // A grouped option being deselected only repaints; the option that took its place
            // sends the notification.
            if (!selected) {
                Invalidate();
                return;
            }
            if (CPointerArray *members = m_manager->GetOptionGroup(m_group.GetData())) {
                // Other members are deselected with the same sendNotify, but each returns before
                // notifying because grouped deselection is silent.
                for (int i = 0; i < members->GetCount(); ++i) {
                    auto *member = static_cast<CControlUI *>((*members)[i]);
                    auto *option = static_cast<COptionUI *>(member->GetInterface(kClassName));
                    if (option && option != this)
                        option->SetSelected(false, sendNotify);
                }
            }
        }
        // Its handler may remove the option.
        if (sendNotify && !NotifyAndStay(L"selectchanged"))
            return;
    }
    Invalidate();
}

void COptionUI::SetGroup(const wchar_t *group)
{
    // Null counts as the empty name, so clearing a group that is already empty changes nothing.
    if (m_group == (group ? group : L""))
        return;
    LeaveGroup();
    m_group = group;
    JoinGroup();
}

void COptionUI::LeaveGroup()
{
    if (!m_group.IsEmpty() && m_manager)
        m_manager->RemoveOptionGroup(m_group.GetData(), this);
}

void COptionUI::JoinGroup()
{
    if (!m_group.IsEmpty() && m_manager)
        m_manager->AddOptionGroup(m_group.GetData(), this);
}

void COptionUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (Is(name, L"group"))
        SetGroup(value);
    else if (Is(name, L"selected"))
        SetSelected(ValueText::IsTrue(value));
    else if (Is(name, L"selectedimage"))
        SetImageText(m_selectedImage, value);
    else if (Is(name, L"selectedhotimage"))
        SetImageText(m_selectedHotImage, value);
    else if (Is(name, L"foreimage"))
        SetImageText(m_optionForeImage, value);
    else if (Is(name, L"selectedbkcolor"))
        m_selectedBkColor = ValueText::ReadHexColor(value);
    else if (Is(name, L"selectedtextcolor"))
        m_selectedTextColor = ValueText::ReadHexColor(value);
    else
        CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStateImage(HDC dc)
{
    bool painted = false;
    // When selected, the order is: the selected hot image while hot, then the selected image, then
    // a fill in the selected background colour if it is nonzero. If none of these paints, the
    // ordinary state image is drawn with the pushed bit hidden.
    if (m_selected) {
        if (m_buttonState & StateHot)
            painted = DrawImage(dc, m_selectedHotImage);
        if (!painted)
            painted = DrawImage(dc, m_selectedImage);
        if (!painted && m_selectedBkColor != 0) {
            CGdiPainter::DrawColor(dc, m_paintRect, HslAdjustedColor(m_selectedBkColor));
            painted = true;
        }
    }
    if (!painted) {
        PushedHidden hidden(m_buttonState);
        CButtonUI::PaintStateImage(dc);
    }
    // The fore image is drawn last, over whichever background was chosen, selected or not.
    DrawImage(dc, m_optionForeImage);
}

// A selected option draws in its selected text colour whatever its other states; the
// stored text colour stays as it is.
void COptionUI::PaintText(HDC dc)
{
    // An unselected option paints its text as a button that is never pushed.
    if (!m_selected) {
        PushedHidden hidden(m_buttonState);
        CButtonUI::PaintText(dc);
        return;
    }
    RefreshState();
    if (m_manager == nullptr)
        return;
    TakeDefaultColors();
    if (m_text.IsEmpty())
        return;
    // A selected text colour of 0 leaves the stored text colour in use; a disabled option uses the
    // disabled colour instead.
    const DWORD color = m_selectedTextColor != 0 ? m_selectedTextColor : m_textColor;
    DrawPlainOrHtml(dc, TextRect(), IsEnabled() ? color : m_disabledTextColor);
}

} // namespace SkinUI
