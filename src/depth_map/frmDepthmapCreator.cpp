#include "frmDepthmapCreator.h"

#include "CreatorCanvas.h"
#include "GreySwatch.h"
#include "app_ui/ReportingErrors.h"
#include "frmTextTool.h"
#include "mbCreateDepthmap.h"

#include "app_ui/SingleWindow.h"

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

class frmDepthmapCreator *frmDepthmapCreator(const Picture &edit, const Picture &overlay)
{
    if (class frmDepthmapCreator *open = SingleWindow<class frmDepthmapCreator>::current())
        return open;
    auto *window = new class frmDepthmapCreator(edit, overlay);
    window->setAttribute(Qt::WA_DeleteOnClose);
    SingleWindow<class frmDepthmapCreator>::slot() = window;
    return window;
}

class frmDepthmapCreator *frmDepthmapCreatorIfOpen()
{
    return SingleWindow<class frmDepthmapCreator>::current();
}

frmDepthmapCreator::frmDepthmapCreator(const Picture &edit, const Picture &overlay)
{
    mbCreateDepthmap(menuBar(), this);
    CreateControls();
    Event_Open(edit, overlay);
}

std::optional<Picture> frmDepthmapCreator::ShowModal()
{
    // The window may be gone once the loop ends, so the drawing is caught as it is handed back, and
    // nothing of the window is touched afterwards.
    std::optional<Picture> drawing;
    QEventLoop loop;
    connect(this, &frmDepthmapCreator::handedBack, &loop, Reporting([&drawing, &loop](const Picture &depthmap) {
                drawing = depthmap;
                loop.quit();
            }));
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    loop.exec();
    return drawing;
}

// ---- Opening and closing ----

void frmDepthmapCreator::Event_Open(const Picture &edit, const Picture &overlay)
{
    pImage = myDrawing.CleanRender();
    myOpened = true;
    if (!edit.isNull()) {
        myDrawing.DrawOverBackground(edit);
        backgroundMenu->setCurrentIndex(1);
        padBox->setChecked(false);
    }
    if (!overlay.isNull()) {
        overlayBox->setEnabled(true);
        myDrawing.SetOverlay(overlay);
    } else {
        overlayBox->setEnabled(false);
    }
    myMouse = cDMObject();
    RenderDrawing();
}

void frmDepthmapCreator::closeEvent(QCloseEvent *event)
{
    // The window manager's close hands the drawing back as "Use Depthmap" does.
    if (!myClosed) {
        myClosed = true;
        // A hand-back that fails is reported; the window still goes, and its accessor forgets it.
        ReportingErrors([this] { Event_Close(); });
        SingleWindow<class frmDepthmapCreator>::forget(this);
    }
    event->accept();
}

void frmDepthmapCreator::Event_Close()
{
    myMouse.reset();
    overlayBox->setChecked(false);
    RenderDrawing();
    emit handedBack(HandBackPicture(pImage, padBox->isChecked(), AmbientColor()));
}

// ---- Rendering ----

QRgb frmDepthmapCreator::AmbientColor() const
{
    return SwatchColor(ambientSwatch);
}

QRgb frmDepthmapCreator::ToolColor() const
{
    return SwatchColor(toolSwatch);
}

void frmDepthmapCreator::RenderDrawing()
{
    if (!myOpened)
        return;
    myDrawing.SetUseBackground(backgroundMenu->currentIndex() != 0);
    myDrawing.SetAmbient(AmbientColor());
    pImage = myDrawing.Render(myMouse ? &*myMouse : nullptr, ToolColor(), overlayBox->isChecked());
    drawingCanvas->update();
}

int frmDepthmapCreator::GetToolType() const
{
    return ToolTypeOf(squareButton->isChecked(), circleButton->isChecked(), triangleButton->isChecked(),
                      textButton->isChecked(), pointerButton->isChecked());
}

// ---- Background and greys ----

void frmDepthmapCreator::OnBackgroundChanged()
{
    const bool solid = backgroundMenu->currentIndex() == 0;
    ambientCaption->setEnabled(solid);
    ambientSwatch->setEnabled(solid);
    ambientSlider->setEnabled(solid);
    RenderDrawing();
}

void frmDepthmapCreator::OnAmbientChanged()
{
    SetSwatchGrey(ambientSwatch, ambientSlider->value());
    RenderDrawing();
}

void frmDepthmapCreator::OnToolSizeChanged()
{
    if (myMouse)
        myMouse->ToolSize = toolSizeSlider->value();
    RenderDrawing();
}

void frmDepthmapCreator::OnToolColorChanged()
{
    SetSwatchGrey(toolSwatch, toolColorSlider->value());
    RenderDrawing();
}

// ---- Tools ----

void frmDepthmapCreator::ReleaseOtherTools(const QPushButton *keep)
{
    for (QPushButton *button : {pointerButton, squareButton, circleButton, triangleButton, textButton})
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

void frmDepthmapCreator::OnPointerClicked()
{
    ReleaseOtherTools(pointerButton);
    if (myMouse)
        myMouse->ToolType = 0;
    RenderDrawing();
}

void frmDepthmapCreator::OnSquareClicked()
{
    ToolButtonClicked(squareButton);
}

void frmDepthmapCreator::OnCircleClicked()
{
    ToolButtonClicked(circleButton);
}

void frmDepthmapCreator::OnTriangleClicked()
{
    ToolButtonClicked(triangleButton);
}

void frmDepthmapCreator::OnTextClicked()
{
    if (myMouse)
        myMouse->Caption.clear();
    RenderDrawing();
    const std::optional<QString> caption = AskTextToolCaption(this);
    if (!caption) {
        // No caption, no text tool: the pointer. The preview keeps its kind until the mouse next moves.
        ReleaseOtherTools(pointerButton);
        pointerButton->setChecked(true);
        return;
    }
    ReleaseOtherTools(textButton);
    if (myMouse) {
        myMouse->Caption = *caption;
        myMouse->ToolType = GetToolType();
    }
    RenderDrawing();
    textButton->setChecked(true);
}

// ---- The canvas ----

void frmDepthmapCreator::OnDrawingCanvasPaint(QPainter &g)
{
    if (!pImage.isNull())
        g.drawImage(0, 0, pImage);
}

void frmDepthmapCreator::OnDrawingCanvasMouseMove(int x, int y)
{
    if (!myMouse)
        return;
    myMouse->X = x;
    myMouse->Y = y;
    myMouse->ToolType = GetToolType();
    myMouse->ToolSize = toolSizeSlider->value();
    myMouse->ToolColor = ToolColor();
    RenderDrawing();
}

void frmDepthmapCreator::OnDrawingCanvasMouseDown(int, int)
{
    // The stamp goes where the preview is, at the last move, not where the press is.
    if (!myMouse || myMouse->ToolType <= 0)
        return;
    myDrawing.Stamp(*myMouse);
    if (myMouse->ToolType == 4) {
        // One caption per choice of the tool: the next move ends it.
        pointerButton->setChecked(true);
        textButton->setChecked(false);
    }
    RenderDrawing();
}

// ---- Check boxes and the way out ----

void frmDepthmapCreator::OnOverlayToggled()
{
    RenderDrawing();
}

void frmDepthmapCreator::OnPadToggled()
{
    RenderDrawing();
}

void frmDepthmapCreator::OnUseDepthmapClicked()
{
    close();
}
