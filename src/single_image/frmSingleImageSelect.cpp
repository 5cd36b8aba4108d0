#include "ColorRegion.h"
#include "PictureCanvas.h"
#include "SingleImageGeometry.h"
#include "frmSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/ShippedPictures.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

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
    return text.isEmpty() ? -1 : int(text.at(0).unicode());
}

} // namespace

// ---- The selection model ----

void frmSingleImage::HorzSelectionMove(int step)
{
    SelectionModel::Move(mySelections, step, 0);
    Canvas1->repaint();
}

void frmSingleImage::VertSelectionMove(int step)
{
    SelectionModel::Move(mySelections, 0, step);
    Canvas1->repaint();
}

// ---- Mouse tools ----

QPoint frmSingleImage::PicturePoint(int x, int y) const
{
    return {x + ScrollBar1->value(), y + ScrollBar2->value()};
}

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

bool frmSingleImage::Canvas1_MouseDown(int x, int y)
{
    if (pImage.isNull()) {
        mOpenPicturef(QString());
        return false;
    }
    const QPoint at = PicturePoint(x, y);
    if (BevelButton1->isChecked())
        SelectAllColor(x, y);
    if (BevelButton2->isChecked())
        StartSelection(at.x(), at.y(), 4);
    if (BevelButton3->isChecked())
        StartSelection(at.x(), at.y(), 1);
    if (BevelButton4->isChecked()) {
        if (!didLineDown) {
            StartSelection(at.x(), at.y(), 1);
            didLineDown = true;
            BevelButton4->setIcon(QIcon(QPixmap::fromImage(LineToolDownPict())));
            lblEndSelection->show();
        } else if (!mySelections.empty()) {
            mySelections.back().Append(at.x(), at.y());
        }
    }
    Canvas1->repaint();
    Event_EnableMenuItems();
    return true;
}

void frmSingleImage::Canvas1_MouseDrag(int x, int y)
{
    if (mySelections.empty())
        return;
    const QPoint at = PicturePoint(x, y);
    std::vector<qint64> &points = mySelections.back().PolyPoints;
    if (BevelButton2->isChecked()) {
        if (points.size() < 3)
            return;
        const qint64 ax = points[1];
        const qint64 ay = points[2];
        points = {0, ax, ay, ax, at.y(), at.x(), at.y(), at.x(), ay};
        Canvas1->repaint();
        Event_EnableMenuItems();
    } else if (BevelButton3->isChecked()) {
        if (points[points.size() - 2] != at.x() || points.back() != at.y()) {
            mySelections.back().Append(at.x(), at.y());
            Canvas1->repaint();
            Event_EnableMenuItems();
        }
    }
}

void frmSingleImage::Canvas1_MouseMove(int x, int y)
{
    if (!BevelButton4->isChecked() || !didLineDown || mySelections.empty())
        return;
    const QPoint at = PicturePoint(x, y);
    std::vector<qint64> &points = mySelections.back().PolyPoints;
    if (points[points.size() - 2] != at.x() || points.back() != at.y()) {
        if (points.size() > 3)
            points.resize(points.size() - 2);
        mySelections.back().Append(at.x(), at.y());
    }
    Canvas1->repaint();
    Event_EnableMenuItems();
}

// ---- Tool buttons and keys ----

void frmSingleImage::BevelButton1_Action()
{
    didLineDown = false;
    // An exclusive group keeps its pressed button down; all three are released here.
    QButtonGroup *tools = BevelButton2->group();
    const bool exclusive = tools && tools->exclusive();
    if (tools)
        tools->setExclusive(false);
    for (QToolButton *tool : {BevelButton2, BevelButton3, BevelButton4})
        tool->setChecked(false);
    if (tools)
        tools->setExclusive(exclusive);
    BevelButton4->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    lblEndSelection->hide();
}

void frmSingleImage::BevelButton2_Action()
{
    didLineDown = false;
    BevelButton1->setChecked(false);
    BevelButton4->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    lblEndSelection->hide();
}

void frmSingleImage::BevelButton3_Action()
{
    BevelButton2_Action();
}

void frmSingleImage::BevelButton4_Action()
{
    // The open polygon stays as it is, an ordinary selection; its icon and hint stay until the next end.
    didLineDown = false;
    BevelButton1->setChecked(false);
}

void frmSingleImage::FinalizeLineTool()
{
    BevelButton4->setIcon(QIcon(QPixmap::fromImage(LineToolPict())));
    lblEndSelection->hide();
    if (!mySelections.empty() && mySelections.back().VertexCount() >= 2)
        Canvas1->repaint();
    didLineDown = false;
}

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
    if (!BevelButton4->isChecked())
        return true;
    if (c == kBackspace && !mySelections.empty() && mySelections.back().VertexCount() >= 2) {
        mySelections.back().PolyPoints.resize(mySelections.back().PolyPoints.size() - 2);
        Canvas1->repaint();
    }
    if (c == kEnter || c == kReturn || c == '5' || c == '1')
        FinalizeLineTool();
    Event_EnableMenuItems();
    return true;
}

void frmSingleImage::keyPressEvent(QKeyEvent *event)
{
    const int c = CharacterCode(*event);
    if (c < 0) {
        WorkWindow::keyPressEvent(event);
        return;
    }
    Event_KeyDown(c);
    event->accept();
}

void frmSingleImage::Timer1_Action()
{
    const bool any = SelectionCount() > 0;
    if (btnInvertSelection->isEnabled() != any)
        btnInvertSelection->setEnabled(any);
    if (btnClearSelection->isEnabled() != any)
        btnClearSelection->setEnabled(any);
}

// ---- Selection commands ----
// A command that replaces the whole list also ends an open line polygon: a later click would otherwise
// extend whatever polygon the command left last.

void frmSingleImage::mSelectAll()
{
    RequirePicture(pImage, "the shown picture");
    mySelections.clear();
    mySelections.push_back(SelectionModel::WholePicture(pImage.size(), true));
    didLineDown = false;
    Canvas1->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::PushButton1_Action()
{
    mSelectAll();
}

void frmSingleImage::mInvertSelection()
{
    if (Ui().keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        RequirePicture(pImage, "the shown picture");
        mySelections.insert(mySelections.begin(), SelectionModel::WholePicture(pImage.size(), false));
    }
    for (SelectionClass &selection : mySelections)
        selection.AddtoSelection = !selection.AddtoSelection;
    Canvas1->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::btnInvertSelection_Action()
{
    mInvertSelection();
}

void frmSingleImage::btnClearSelection_Action()
{
    mySelections.clear();
    didLineDown = false;
    Canvas1->repaint();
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
    mySelections = SavedSelection;
    didLineDown = false;
    Canvas1->repaint();
    Event_EnableMenuItems();
    return true;
}

bool frmSingleImage::_mnuCrop_Action()
{
    const std::optional<QRect> box = SelectionModel::CropBox(mySelections);
    if (!box || pImageFull.isNull())
        return true;
    // The crop is made on the document at full resolution, so that it holds at every zoom and a later
    // conversion starts from the cropped picture.
    const int row = pmSize->currentIndex();
    const QPoint topLeft(int(SelectionModel::ScaleToFullSize(box->left(), row)),
                         int(SelectionModel::ScaleToFullSize(box->top(), row)));
    const QPoint end(int(SelectionModel::ScaleToFullSize(qint64(box->left()) + box->width(), row)),
                     int(SelectionModel::ScaleToFullSize(qint64(box->top()) + box->height(), row)));
    const QRect full(topLeft, QSize(std::min(end.x() - topLeft.x(), kMaxPictureSide),
                                    std::min(end.y() - topLeft.y(), kMaxPictureSide)));
    const Picture cropped = SingleImageGeometry::CropPicture(pImageFull, full);
    // The original the document can be read again from is cut the same way, for the hand-over.
    const QRect original = myOriginalCrop.value_or(QRect(QPoint(0, 0), pImageFull.size()));
    myOriginalCrop = full.translated(original.topLeft());
    ShowDocument(cropped);
    mySelections.clear();
    didLineDown = false;
    Canvas1->repaint();
    Event_EnableMenuItems();
    return true;
}

void frmSingleImage::ShowDocument(const Picture &full)
{
    const QSize before = pImage.size();
    pImageFull = full;
    SetPictureSize();
    if (pImage.size() != before)
        SizeWindow2Picture();
    ResetScrollBars();
}

// ---- Colour tools ----

void frmSingleImage::SelectColors(int x, int y)
{
    if (std::optional<SelectionClass> polygon = ColorRegion::RegionSelection(pImage, PicturePoint(x, y)))
        mySelections.push_back(std::move(*polygon));
    Canvas1->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::SelectAllColor(int x, int y)
{
    pImage = ColorRegion::TraceOutline(pImage, PicturePoint(x, y));
    Canvas1->repaint();
}
