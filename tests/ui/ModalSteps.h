#pragma once
// Acting on a modal dialog from a test: the step runs once the dialog of type
// T is the active modal widget (its exec() is then running).
#include <QApplication>
#include <QTimer>

#include <functional>

template <typename T>
void WhenModalOpen(std::function<void(T&)> step)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        step(*dialog);
    });
    timer->start(10);
}
