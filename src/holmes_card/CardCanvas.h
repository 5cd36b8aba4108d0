#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QMimeData;

/// @brief An owner-drawn area of the card maker and its dialogs: it shows only what its paint handler
///        draws and passes presses, releases and dropped files to the window's handlers.
class CardCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit CardCanvas(QWidget *parent);

    std::function<void(QPainter &g)> Paint;
    /// The press; true claims it, so that the release comes to MouseUp wherever it happens.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;
    /// A drop; the first local file it carries, or an empty path when it carries none.
    std::function<void(const QString &file)> DropObject;

    /// Takes dropped files of the kinds named (see DropKindAccepts); off by default.
    void AcceptFileDrop(const QStringList &kinds);

    /// True when a file named `file` is of one of `kinds`: "JPEG" (.jpg, .jpeg), "GIF", "BMP", "MPO",
    /// "PICT" (.pict, .pct, .pic), by its extension in any letter case.
    static bool DropKindAccepts(const QStringList &kinds, const QString &file);
    /// The file a drop hands over: the first item when it is a local file, otherwise an empty path.
    static QString DroppedFile(const QMimeData &data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool myPressClaimed = false;
    QStringList myDropKinds;
};
