// The engine's boxes as Qt dialogs: a button answers for itself, and a box
// whose event loop ends with no button pressed (a stop signal ends every loop)
// gives the choice that starts nothing.
#include "ModalSteps.h"
#include "ui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

struct BoxCase {
    MsgButtons buttons;
    QMessageBox::StandardButton pressed; // NoButton: the box is only hidden
    MsgAnswer expected;
};

class QtMessageBoxTest : public ::testing::TestWithParam<BoxCase> {
protected:
    QtMessageBoxes m_presenter;
};

TEST_P(QtMessageBoxTest, AnswerIsThePressedButtonOrTheSafeChoice)
{
    const BoxCase& box = GetParam();
    bool opened = false;
    WhenModalOpen<QMessageBox>([&](QMessageBox& dialog) {
        opened = true;
        if (box.pressed == QMessageBox::NoButton)
            dialog.hide(); // ends its exec() the way an ended loop does: nothing clicked
        else
            dialog.button(box.pressed)->click();
    });
    EXPECT_EQ(ShowMessageBox("Info", "Question?", box.buttons, MsgIcon::Information), box.expected);
    EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageBoxTest,
    ::testing::Values(BoxCase{MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
                      BoxCase{MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
                      BoxCase{MsgButtons::OkCancel, QMessageBox::Ok, MsgAnswer::Ok},
                      BoxCase{MsgButtons::YesNo, QMessageBox::NoButton, MsgAnswer::No},
                      BoxCase{MsgButtons::OkCancel, QMessageBox::NoButton, MsgAnswer::Cancel},
                      BoxCase{MsgButtons::Ok, QMessageBox::NoButton, MsgAnswer::Ok}));

} // namespace
