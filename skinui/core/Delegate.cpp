#include "Delegate.h"

#include "FrameScope.h"

namespace SkinUI {

namespace {

void DeleteDelegate(void *delegate)
{
    delete static_cast<CDelegateBase *>(delegate);
}

// A delegate may be the one running (a listener that removes itself, or deletes the control
// whose list holds it): it is freed once the framework's code has returned.
void Dispose(void *delegate)
{
    if (FrameScope::IsActive())
        FrameScope::ReleaseLater(DeleteDelegate, delegate);
    else
        DeleteDelegate(delegate);
}

} // namespace

// Each running Invoke then returns without reading the list again, so the list forgets them.
void CDelegateList::EndInvocations()
{
    for (Invocation *invocation = m_invocations; invocation; invocation = invocation->outer)
        invocation->listGone = true;
    m_invocations = nullptr;
}

void CDelegateList::Close()
{
    EndInvocations();
    m_closed = true;
}

CDelegateList::~CDelegateList()
{
    EndInvocations();
    for (int i = 0; i < m_delegates.GetCount(); ++i)
        Dispose(m_delegates[i]);
    m_delegates.Empty();
}

int CDelegateList::Find(const CDelegateBase &delegate) const
{
    for (int i = 0; i < m_delegates.GetCount(); ++i) {
        if (static_cast<CDelegateBase *>(m_delegates[i])->Equals(delegate))
            return i;
    }
    return -1;
}

void CDelegateList::Add(const CDelegateBase &delegate)
{
    if (Find(delegate) >= 0)
        return;
    CDelegateBase *copy = delegate.Copy();
    if (!m_delegates.Add(copy))
        delete copy;
}

bool CDelegateList::Remove(const CDelegateBase &delegate)
{
    int index = Find(delegate);
    if (index < 0)
        return false;
    Dispose(m_delegates[index]);
    return m_delegates.Remove(index);
}

bool CDelegateList::Invoke(void *parameter)
{
    if (m_closed)
        return true;
    FrameScope frames;
    // A listener may add or remove listeners while it runs: walk a snapshot of the list,
    // invoking only delegates that are still registered. It may also delete the control
    // that holds the list: then nothing of the list is read again.
    Invocation invocation{false, m_invocations};
    m_invocations = &invocation;
    CPointerArray snapshot(m_delegates);
    bool result = true;
    for (int i = 0; i < snapshot.GetCount() && result; ++i) {
        auto *delegate = static_cast<CDelegateBase *>(snapshot[i]);
        if (m_delegates.Find(delegate) < 0)
            continue;
        result = delegate->Invoke(parameter);
        if (invocation.listGone)
            return false;
    }
    m_invocations = invocation.outer;
    return result;
}

} // namespace SkinUI
