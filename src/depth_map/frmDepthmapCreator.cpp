#include "frmDepthmapCreator.h"

#include "CreatorCanvas.h"
#include "frmTextTool.h"
#include "mbCreateDepthmap.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

class frmDepthmapCreator *frmDepthmapCreator()
{
    if (class frmDepthmapCreator *open = SingleWindow<class frmDepthmapCreator>::current())
        return open;
    auto *window = new class frmDepthmapCreator();
    window->setAttribute(Qt::WA_DeleteOnClose);
    SingleWindow<class frmDepthmapCreator>::slot() = window;
    return window;
}

class frmDepthmapCreator *frmDepthmapCreatorIfOpen()
{
    return SingleWindow<class frmDepthmapCreator>::current();
}

frmDepthmapCreator::frmDepthmapCreator()
{
    mbCreateDepthmap(menuBar(), this);
    CreateControls();
    Event_Open();
}

void frmDepthmapCreator::ShowModal()
{
    QEventLoop loop;
    myLoop = &loop;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    // The window may be gone once the loop ends: nothing of it is touched afterwards.
    loop.exec();
}

// ---- Opening and closing ----

void frmDepthmapCreator::Event_Open()
{
    pImage = myDrawing.CleanRender();
    myOpened = true;
    if (!Module1::gPicture.isNull()) {
        myDrawing.DrawOverBackground(Module1::gPicture);
        PopupMenu1->setCurrentIndex(1);
        CheckBox2->setChecked(false);
    }
    if (!Module1::gPicture2.isNull()) {
        CheckBox1->setEnabled(true);
        myDrawing.SetOverlay(Module1::gPicture2);
    } else {
        CheckBox1->setEnabled(false);
    }
    myMouse = cDMObject();
    RenderDrawing();
}

void frmDepthmapCreator::closeEvent(QCloseEvent *event)
{
    // The window manager's close hands the drawing back as "Use Depthmap" does: the caller always reads
    // Module1::gPicture.
    if (!myClosed) {
        myClosed = true;
        Event_Close();
        SingleWindow<class frmDepthmapCreator>::forget(this);
        if (myLoop)
            myLoop->quit();
    }
    event->accept();
}

void frmDepthmapCreator::Event_Close()
{
    myMouse.reset();
    CheckBox1->setChecked(false);
    RenderDrawing();
    Module1::gPicture = HandBackPicture(pImage, CheckBox2->isChecked(), AmbientColor());
}

// ---- Rendering ----

namespace {

QRgb SwatchColor(const QFrame *swatch)
{
    return swatch->palette().color(QPalette::Window).rgb();
}

void SetSwatchGrey(QFrame *swatch, int v)
{
    QPalette palette = swatch->palette();
    // The swatch shows its grey whether or not it is enabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, QColor(v, v, v));
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    swatch->setPalette(palette);
}

} // namespace

QRgb frmDepthmapCreator::AmbientColor() const
{
    return SwatchColor(Rectangle2);
}

QRgb frmDepthmapCreator::ToolColor() const
{
    return SwatchColor(Rectangle1);
}

void frmDepthmapCreator::RenderDrawing()
{
    if (!myOpened)
        return;
    myDrawing.SetUseBackground(PopupMenu1->currentIndex() != 0);
    myDrawing.SetAmbient(AmbientColor());
    pImage = myDrawing.Render(myMouse ? &*myMouse : nullptr, ToolColor(), CheckBox1->isChecked());
    Canvas1->update();
}

int frmDepthmapCreator::GetToolType() const
{
    return ToolTypeOf(btnSquare->isChecked(), btnCircle->isChecked(), btnTriangle->isChecked(), btnText->isChecked(),
                      btnPointer->isChecked());
}

// ---- Background and greys ----

void frmDepthmapCreator::PopupMenu1_Change()
{
    const bool solid = PopupMenu1->currentIndex() == 0;
    StaticText4->setEnabled(solid);
    Rectangle2->setEnabled(solid);
    Slider3->setEnabled(solid);
    RenderDrawing();
}

void frmDepthmapCreator::Slider3_ValueChanged()
{
    SetSwatchGrey(Rectangle2, Slider3->value());
    RenderDrawing();
}

void frmDepthmapCreator::SliderSize_ValueChanged()
{
    if (myMouse)
        myMouse->ToolSize = SliderSize->value();
    RenderDrawing();
}

void frmDepthmapCreator::SliderToolColor_ValueChanged()
{
    SetSwatchGrey(Rectangle1, SliderToolColor->value());
    RenderDrawing();
}

// ---- Tools ----

void frmDepthmapCreator::ReleaseOtherTools(const QPushButton *keep)
{
    for (QPushButton *button : {btnPointer, btnSquare, btnCircle, btnTriangle, btnText})
        if (button != keep)
            button->setChecked(false);
}

void frmDepthmapCreator::ToolButtonClicked(const QPushButton *clicked)
{
    ReleaseOtherTools(clicked);
    // The click has already flipped the button: a second click on the tool in use leaves no tool.
    if (myMouse)
        myMouse->ToolType = GetToolType();
    RenderDrawing();
}

void frmDepthmapCreator::btnPointer_Action()
{
    ReleaseOtherTools(btnPointer);
    if (myMouse)
        myMouse->ToolType = 0;
    RenderDrawing();
}

void frmDepthmapCreator::btnSquare_Action()
{
    ToolButtonClicked(btnSquare);
}

void frmDepthmapCreator::btnCircle_Action()
{
    ToolButtonClicked(btnCircle);
}

void frmDepthmapCreator::btnTriangle_Action()
{
    ToolButtonClicked(btnTriangle);
}

void frmDepthmapCreator::btnText_Action()
{
    if (myMouse)
        myMouse->Caption.clear();
    RenderDrawing();
    {
        frmTextTool dialog(this);
        Ui().showModal(dialog);
    }
    if (Module1::gString.isEmpty()) {
        // No caption, no text tool: the pointer. The preview keeps its kind until the mouse next moves.
        ReleaseOtherTools(btnPointer);
        btnPointer->setChecked(true);
        return;
    }
    ReleaseOtherTools(btnText);
    if (myMouse) {
        myMouse->Caption = Module1::gString;
        myMouse->ToolType = GetToolType();
    }
    RenderDrawing();
    btnText->setChecked(true);
}

// ---- The canvas ----

void frmDepthmapCreator::Canvas1_Paint(QPainter &g)
{
    if (!pImage.isNull())
        g.drawImage(0, 0, pImage);
}

void frmDepthmapCreator::Canvas1_MouseMove(int x, int y)
{
    if (!myMouse)
        return;
    myMouse->X = x;
    myMouse->Y = y;
    myMouse->ToolType = GetToolType();
    myMouse->ToolSize = SliderSize->value();
    myMouse->ToolColor = ToolColor();
    RenderDrawing();
}

void frmDepthmapCreator::Canvas1_MouseDown(int, int)
{
    // The stamp goes where the preview is, at the last move, not where the press is.
    if (!myMouse || myMouse->ToolType <= 0)
        return;
    myDrawing.Stamp(*myMouse);
    if (myMouse->ToolType == 4) {
        // One caption per choice of the tool: the next move ends it.
        btnPointer->setChecked(true);
        btnText->setChecked(false);
    }
    RenderDrawing();
}

// ---- Check boxes and the way out ----

void frmDepthmapCreator::CheckBox1_Action()
{
    RenderDrawing();
}

void frmDepthmapCreator::CheckBox2_Action()
{
    RenderDrawing();
}

void frmDepthmapCreator::PushButton1_Action()
{
    close();
}
