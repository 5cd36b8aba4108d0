#pragma once

#include <QToolButton>

/// @brief The launcher's tool button: a plain push button whose icon stands 8 pixels from its left edge,
///        centred from top to bottom, with the caption right after the icon.
/// @note The style would centre icon and caption together and ignores padding, so the style draws the
///       bevel alone and the button places its icon and caption itself.
class BevelButton : public QToolButton
{
    Q_OBJECT

public:
    explicit BevelButton(QWidget *parent = nullptr);

    static constexpr int IconOffset = 8;
    /// The room between the icon and the caption.
    static constexpr int CaptionGap = 8;

    /// Where the icon is drawn, in the button's coordinates.
    QRect iconRect() const;
    /// Where the caption is drawn: from after the icon to the right edge.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
