/*
 * Delivers a failed start through a queued call, so failedToStart() never comes during start(),
 * and keeps captured output within kOutputLimit bytes.
 */
#include "EngineProcess.h"

void EngineProcess::reportFailedStart(StartFailure failure)
{
    m_startFailure = failure;
    m_startFailurePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Clearing the flag before delivery cancels the signal.
            if (!m_startFailurePending)
                return;
            m_startFailurePending = false;
            emit failedToStart();
        },
        Qt::QueuedConnection);
}

void EngineProcess::appendOutput(const QByteArray &chunk)
{
    const int room = kOutputLimit - m_output.size();
    if (room > 0)
        m_output.append(chunk.constData(), qMin(room, chunk.size()));
}
