/*
 * Builds a fixed-width window with a label above a bar and forwards each call to one of them. The
 * bar itself holds the range and position, so Step() reads its count back from there. Open()
 * resets both before showing the window.
 */
#include "ui/DownloadProgressDialog.h"

#include "ui/DialogPlacement.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kOpeningSteps = 50;

} // namespace

DownloadProgressDialog::DownloadProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName("downloadProgress");
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName("downloadText");
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("downloadBar");
    m_bar->setTextVisible(false);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    setFixedWidth(300);
}

void DownloadProgressDialog::Open()
{
    m_text->setText("Connecting...");
    m_bar->setRange(0, kOpeningSteps);
    m_bar->setValue(0);
    // Moves the bar from 0 to 1.
    Step();
    adjustSize();
    show();
    CenterOnScreen(this);
}

void DownloadProgressDialog::SetRange(int low, int high)
{
    m_bar->setRange(low, high);
}

void DownloadProgressDialog::Step()
{
    // Stops at the maximum: at 50 of 50, min(51, 50) stays 50.
    m_bar->setValue(std::min(m_bar->value() + 1, m_bar->maximum()));
}

void DownloadProgressDialog::SetPosition(int position)
{
    // QProgressBar ignores a position outside its range.
    m_bar->setValue(position);
}

void DownloadProgressDialog::SetText(const QString& text)
{
    m_text->setText(text.trimmed());
}
