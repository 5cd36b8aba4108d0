/*
 * Turns mouse, keyboard and menu input into selections and crops the picture to them. The shared
 * state is mySelections, a list of polygons that each add to or subtract from the selected area;
 * the mouse tools start a new one on a press and then reshape the last in the list. didLineDown
 * tells whether a line polygon is still open between clicks. Handlers that change the list repaint
 * the canvas and, in most cases, refresh the menus. Picture work runs through WindowWork on values
 * captured beforehand, and its results are stored afterwards.
 */
#include "ColorRegion.h"
#include "PictureCanvas.h"
#include "SingleImageGeometry.h"
#include "app_ui/ReportingErrors.h"
#include "frmSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture/ShippedPictures.h"
#include "picture_ui/PicturePass.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <utility>

namespace {

/// The character codes the key handler acts on.
enum KeyCode : int
{
    kEnter = 3,
    kBackspace = 8,
    kReturn = 13,
    kLeft = 28,
    kRight = 29,
    kUp = 30,
    kDown = 31,
};

/// The character code of a key as the handler reads it: the arrows, Backspace, Enter and Return by their
/// control codes, anything else by its first typed character; -1 for a key that types nothing.
int CharacterCode(const QKeyEvent &event)
{
    // The special keys are matched by key, since the arrows type no text and would otherwise come
    // out as -1.
    switch (event.key()) {
    case Qt::Key_Left:
        return kLeft;
    case Qt::Key_Right:
        return kRight;
    case Qt::Key_Up:
        return kUp;
    case Qt::Key_Down:
        return kDown;
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Return:
        return kReturn;
    default:
        break;
    }
    const QString text = event.text();
    // A digit comes out as its character, so Event_KeyDown can compare with '5' directly. Shift
    // pressed alone has no text and gives -1.
    return text.isEmpty() ? -1 : int(text.at(0).unicode());
}

} // namespace

// ---- The selection model ----

void frmSingleImage::HorzSelectionMove(int step)
{
    SelectionModel::Move(mySelections, step, 0);
    pictureCanvas->repaint();
}

void frmSingleImage::VertSelectionMove(int step)
{
    SelectionModel::Move(mySelections, 0, step);
    pictureCanvas->repaint();
}

// ---- Mouse tools ----

QPoint frmSingleImage::PicturePoint(int x, int y) const
{
    // With the horizontal bar at 200, a press at x 15 is picture x 215. The result belongs to the
    // picture as shown, at the current zoom; the crop converts to full size itself.
    return {x + horizontalScrollBar->value(), y + verticalScrollBar->value()};
}

// Begins a selection with the given number of vertices, all on the pressed point. With no modifier
// it replaces the earlier ones; Shift keeps them and adds, Ctrl keeps them and subtracts, and Ctrl
// wins when both are held.
void frmSingleImage::StartSelection(qint64 x, qint64 y, int points)
{
    const Qt::KeyboardModifiers held = Ui().keyboardModifiers();
    const bool subtract = held.testFlag(Qt::ControlModifier);
    if (!held.testFlag(Qt::ShiftModifier) && !subtract)
        mySelections.clear();
    SelectionClass selection;
    for (int i = 0; i < points; ++i)
        selection.Append(x, y);
    selection.AddtoSelection = !subtract;
    mySelections.push_back(std::move(selection));
}

bool frmSingleImage::OnCanvasMouseDown(int x, int y)
{
    if (pImage.isNull()) {
        // On an empty canvas a press asks for a picture, and the same press does not start a
        // selection.
        mOpenPicturef(QString());
        return false;
    }
    const QPoint at = PicturePoint(x, y);
    // Gets the raw canvas position, because SelectAllColor calls PicturePoint itself; passing the
    // converted point would add the scroll offset twice.
    if (colorSelectButton->isChecked())
        SelectAllColor(x, y);
    if (rectangleToolButton->isChecked())
        StartSelection(at.x(), at.y(), 4);
    if (lassoToolButton->isChecked())
        StartSelection(at.x(), at.y(), 1);
    if (lineLassoToolButton->isChecked()) {
        // The first click opens the polygon and later ones extend it, so one polygon spans many
        // presses.
        if (!didLineDown) {
            StartSelection(at.x(), at.y(), 1);
            didLineDown = true;
            lineLassoToolButton->setIcon(QIcon(QPixmap::fromImage(LineToolDownPict())));
            endSelectionHint->show();
        } else if (!mySelections.empty()) {
            // OnCanvasMouseMove keeps the last vertex under the pointer. Appending the same place
            // again fixes that vertex and makes the new one the moving end.
            mySelections.back().Append(at.x(), at.y());
        }
    }
    pictureCanvas->repaint();
    Event_EnableMenuItems();
    return true;
}

// Reshapes the last selection while the button is held, for the rectangle and the lasso; the line
// lasso follows OnCanvasMouseMove instead.
void frmSingleImage::OnCanvasMouseDrag(int x, int y)
{
    if (mySelections.empty())
        return;
    const QPoint at = PicturePoint(x, y);
    std::vector<qint64> &points = mySelections.back().PolyPoints;
    if (rectangleToolButton->isChecked()) {
        if (points.size() < 3)
            return;
        // Vertices start at index 1. The start corner is read out before the list is rebuilt and
        // goes back into the same two places, so the next drag finds it again.
        const qint64 ax = points[1];
        const qint64 ay = points[2];
        // The corners run around the rectangle. A start at 10, 20 dragged to 50, 60 gives 10,20
        // then 10,60 then 50,60 then 50,20 after the leading 0. Dragging up or left works too,
        // with the corners running the other way.
        points = {0, ax, ay, ax, at.y(), at.x(), at.y(), at.x(), ay};
        pictureCanvas->repaint();
        Event_EnableMenuItems();
    } else if (lassoToolButton->isChecked()) {
        // A report of the same position adds no second vertex.
        if (points[points.size() - 2] != at.x() || points.back() != at.y()) {
            mySelections.back().Append(at.x(), at.y());
            pictureCanvas->repaint();
            Event_EnableMenuItems();
        }
    }
}

void frmSingleImage::OnCanvasMouseMove(int x, int y)
{
    if (!lineLassoToolButton->isChecked() || !didLineDown || mySelections.empty())
        return;
    const QPoint at = PicturePoint(x, y);
    std::vector<qint64> &points = mySelections.back().PolyPoints;
    if (points[points.size() - 2] != at.x() || points.back() != at.y()) {
        // Drops the previous moving end before adding the new one, so moves do not pile up
        // vertices. With only the start point there are 3 entries and nothing is dropped: the
        // first move makes 5, and each further move goes back to 3 and up to 5 again.
        if (points.size() > 3)
            points.resize(points.size() - 2);
        mySelections.back().Append(at.x(), at.y());
    }
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

// ---- Tool buttons and keys ----

void frmSingleImage::OnColorSelectClicked()
{
    didLineDown = false;
    // An exclusive group keeps its pressed button down; all three are released here.
    QButtonGroup *tools = rectangleToolButton->group();
    const bool exclusive = tools && tools->exclusive();
    if (tools)
        tools->setExclusive(false);
    for (QToolButton *tool : {rectangleToolButton, lassoToolButton, lineLassoToolButton})
        tool->setChecked(false);
    // Switching exclusivity back on presses no button, so no tool is down until the user picks
    // one.
    if (tools)
        tools->setExclusive(exclusive);
    lineLassoToolButton->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    endSelectionHint->hide();
}

void frmSingleImage::OnRectangleToolClicked()
{
    // An open polygon stays in the list as drawn; the next line lasso press starts a new one.
    didLineDown = false;
    colorSelectButton->setChecked(false);
    lineLassoToolButton->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    endSelectionHint->hide();
}

void frmSingleImage::OnLassoToolClicked()
{
    OnRectangleToolClicked();
}

void frmSingleImage::OnLineLassoToolClicked()
{
    // The open polygon stays as it is, an ordinary selection; its icon and hint stay until the next end.
    didLineDown = false;
    colorSelectButton->setChecked(false);
}

// Ends the open polygon and keeps it, including the vertex that was following the pointer. With no
// polygon open it just puts the icon and hint back.
void frmSingleImage::FinalizeLineTool()
{
    lineLassoToolButton->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    endSelectionHint->hide();
    if (!mySelections.empty() && mySelections.back().VertexCount() >= 2)
        pictureCanvas->repaint();
    didLineDown = false;
}

// The arrows move selections under any tool, by one point a press. The keys after that apply to
// the line lasso alone.
bool frmSingleImage::Event_KeyDown(int c)
{
    if (SelectionCount() > 0) {
        switch (c) {
        case kLeft:
            HorzSelectionMove(-1);
            break;
        case kRight:
            HorzSelectionMove(1);
            break;
        case kUp:
            VertSelectionMove(-1);
            break;
        case kDown:
            VertSelectionMove(1);
            break;
        default:
            break;
        }
    }
    if (!lineLassoToolButton->isChecked())
        return true;
    // At least two vertices are required, so the start point always remains: 5 entries shrink to
    // 3, and then Backspace has no more effect.
    if (c == kBackspace && !mySelections.empty() && mySelections.back().VertexCount() >= 2) {
        mySelections.back().PolyPoints.resize(mySelections.back().PolyPoints.size() - 2);
        pictureCanvas->repaint();
    }
    if (c == kEnter || c == kReturn || c == '5' || c == '1')
        FinalizeLineTool();
    Event_EnableMenuItems();
    return true;
}

// The try covers the whole body, so an error from a key's action is reported here and does not
// travel on into Qt's event handling, which is not made to carry exceptions.
void frmSingleImage::keyPressEvent(QKeyEvent *event)
try {
    const int c = CharacterCode(*event);
    if (c < 0) {
        // Keys that type nothing, such as a lone modifier, keep their standard handling.
        WorkWindow::keyPressEvent(event);
        return;
    }
    Event_KeyDown(c);
    event->accept();
} catch (...) {
    ReportCaughtError();
}

// Runs every 10 ms, so the buttons follow the list whichever code changed it. Comparing first
// limits setEnabled to real changes.
void frmSingleImage::OnSelectionButtonsTimer()
{
    const bool any = SelectionCount() > 0;
    if (invertSelectionButton->isEnabled() != any)
        invertSelectionButton->setEnabled(any);
    if (clearSelectionButton->isEnabled() != any)
        clearSelectionButton->setEnabled(any);
}

// ---- Selection commands ----
// A command that replaces the whole list also ends an open line polygon: a later click would otherwise
// extend whatever polygon the command left last.

void frmSingleImage::mSelectAll()
{
    // Checked before the list is cleared, so that a failure here leaves the present selections in
    // place.
    RequirePicture(pImage, "the shown picture");
    mySelections.clear();
    mySelections.push_back(SelectionModel::WholePicture(pImage.size(), true));
    didLineDown = false;
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::OnSelectAllClicked()
{
    mSelectAll();
}

// Flips each selection between adding and subtracting. With Shift the whole picture is first put
// in front as subtracting and then flipped along with the rest: one added lasso becomes the whole
// picture minus that lasso. Inserting at the front keeps an open line polygon last, where the
// mouse handlers look for it.
void frmSingleImage::mInvertSelection()
{
    if (Ui().keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        RequirePicture(pImage, "the shown picture");
        mySelections.insert(mySelections.begin(), SelectionModel::WholePicture(pImage.size(), false));
    }
    for (SelectionClass &selection : mySelections)
        selection.AddtoSelection = !selection.AddtoSelection;
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::OnInvertSelectionClicked()
{
    mInvertSelection();
}

void frmSingleImage::OnClearSelectionClicked()
{
    mySelections.clear();
    didLineDown = false;
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

bool frmSingleImage::_mnuSaveSelection_Action()
{
    SavedSelection = mySelections;
    Event_EnableMenuItems();
    return true;
}

bool frmSingleImage::_mnuLoadSelection_Action()
{
    // The saved list is left as it is, so it can be loaded again.
    mySelections = SavedSelection;
    didLineDown = false;
    pictureCanvas->repaint();
    Event_EnableMenuItems();
    return true;
}

bool frmSingleImage::_mnuCrop_Action()
{
    const std::optional<QRect> box = SelectionModel::CropBox(mySelections);
    // With nothing to crop to, or no document, the command ends without changing anything.
    if (!box || pImageFull.isNull())
        return true;
    // The crop is made on the document at full resolution, so that it holds at every zoom and a later
    // conversion starts from the cropped picture.
    const int row = zoomMenu->currentIndex();
    // Both edges are scaled, and the size is taken from their difference, so the cut ends where
    // the shown edge lies instead of depending on a separately rounded width. At 50%, left 10 and
    // width 30 become edges 20 and 80, a width of 60.
    const QPoint topLeft(int(SelectionModel::ScaleToFullSize(box->left(), row)),
                         int(SelectionModel::ScaleToFullSize(box->top(), row)));
    const QPoint end(int(SelectionModel::ScaleToFullSize(qint64(box->left()) + box->width(), row)),
                     int(SelectionModel::ScaleToFullSize(qint64(box->top()) + box->height(), row)));
    const QRect full(topLeft, QSize(std::min(end.x() - topLeft.x(), kMaxPictureSide),
                                    std::min(end.y() - topLeft.y(), kMaxPictureSide)));
    // The cut and its zoomed view are both finished before any member changes, so an error in
    // either leaves the document as it was.
    const auto [cropped, zoomed] = WindowWork::Run([document = pImageFull, full, row] {
        Picture cut =
            PicturePass::Run("crop", [&document, &full] { return SingleImageGeometry::CropPicture(document, full); });
        Picture shown = ZoomedPass(cut, row);
        return std::pair{std::move(cut), std::move(shown)};
    });
    // The original the document can be read again from is cut the same way, for the hand-over.
    const QRect original = myOriginalCrop.value_or(QRect(QPoint(0, 0), pImageFull.size()));
    // Crops add up in the original's coordinates: a cut at 100, 50 followed by one at 10, 5 within
    // it is stored at 110, 55.
    myOriginalCrop = full.translated(original.topLeft());
    ShowDocument(cropped, zoomed);
    // The old selections were measured on the uncropped picture and no longer fit.
    mySelections.clear();
    didLineDown = false;
    pictureCanvas->repaint();
    Event_EnableMenuItems();
    return true;
}

// Replaces the document and its view together. The old size has to be read before ShowZoomed,
// since the window is refitted just when the shown size changes; the scroll bars are reset either
// way.
void frmSingleImage::ShowDocument(const Picture &full, const Picture &zoomed)
{
    const QSize before = pImage.size();
    pImageFull = full;
    ShowZoomed(zoomed);
    if (pImage.size() != before)
        SizeWindow2Picture();
    ResetScrollBars();
}

// ---- Colour tools ----
// Both walk the whole picture as window work: a region can cover all of it, and the outline is drawn
// into a copy of it.

void frmSingleImage::SelectColors(int x, int y)
{
    std::optional<SelectionClass> polygon = WindowWork::Run([shown = pImage, seed = PicturePoint(x, y)] {
        return PicturePass::Run("region", [&shown, seed] { return ColorRegion::RegionSelection(shown, seed); });
    });
    // When no region comes back, the list stays as it was.
    if (polygon)
        mySelections.push_back(std::move(*polygon));
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

// Puts the outlined copy in place of the shown picture and adds no selection. pImageFull, which a
// crop cuts from, does not get the outline.
void frmSingleImage::SelectAllColor(int x, int y)
{
    pImage = WindowWork::Run([shown = pImage, start = PicturePoint(x, y)] {
        return PicturePass::Run("outline", [&shown, start] { return ColorRegion::TraceOutline(shown, start); });
    });
    pictureCanvas->repaint();
}
