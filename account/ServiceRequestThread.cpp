#include "ServiceRequestThread.h"

ServiceRequestThread::ServiceRequestThread()
{
    // Queued to this object's thread, where start() is called, so that a start waiting for
    // the end is never missed; QThread::start waits out the rest of the thread's finishing.
    connect(this, &QThread::finished, this, [this] {
        if (!startWaiting)
            return;
        startWaiting = false;
        QThread::start(waitingPriority);
    });
}

ServiceRequestThread::~ServiceRequestThread()
{
    // The thread only posts StartSignal, so it ends within moments of a start.
    while (isRunning())
        QThread::msleep(10);
}

void ServiceRequestThread::setParams(const QString &url, const QString &app_id,
                                     const QString &channel)
{
    this->url = url;
    appId = app_id;
    this->channel = channel;
}

void ServiceRequestThread::run()
{
    emit StartSignal();
}

void ServiceRequestThread::start(QThread::Priority priority)
{
    if (isRunning()) {
        startWaiting = true;
        waitingPriority = priority;
        return;
    }
    QThread::start(priority);
}
