#pragma once

#include "ControlUI.h"

namespace SkinUI {

// Marks a selection change of one control while it runs. The change sends notifications and
// selects items, whose handlers may ask for another change of the same control; one asked for
// while the mark is set is refused, or handlers that select each other back would never end.
// A control deleted meanwhile is left alone.
class SelectionChange
{
public:
    SelectionChange(CControlUI &control, bool &changing) : m_life(&control), m_changing(changing)
    {
        m_changing = true;
    }
    SelectionChange(const SelectionChange &) = delete;
    SelectionChange &operator=(const SelectionChange &) = delete;
    ~SelectionChange()
    {
        if (!m_life.IsGone())
            m_changing = false;
    }

private:
    CControlUI::LifeCheck m_life;
    bool &m_changing;
};

} // namespace SkinUI
