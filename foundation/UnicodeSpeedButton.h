#pragma once
// A tool-bar speed button whose caption may hold any character and several lines (the
// character map shows one character per button), with the speed button's grouping:
// buttons of one parent sharing a non-zero group index are down one at a time.

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

class QAction;

// Flags of DrawWideText, after the platform's text-drawing routine.
namespace WideText {
enum Flag {
    SingleLine = 0x1,
    Center = 0x2,
    Right = 0x4,
    VCenter = 0x8,
    NoClip = 0x10,
    CalcRect = 0x20, // measure only: the result is the text's extent from rect's top left
    RtlReading = 0x40,
};
}

// Draws text in rect (painter may be null with CalcRect) and returns rect, or the
// measured extent with CalcRect. Without SingleLine the text breaks at CR, LF, CR LF and
// U+2028, one font height per line, stopping at the rectangle's bottom.
QRect DrawWideText(QPainter* painter, const QFont& font, const QString& text, const QRect& rect, int flags);

class TUnicodeSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

    explicit TUnicodeSpeedButton(QWidget* parent = nullptr);

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    // Down is the checked state; setting it down releases the group's other button.
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // Up to four images side by side: up, disabled, down, exclusive. A missing disabled
    // image is made from the up image.
    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph, int numGlyphs = 1);
    int NumGlyphs() const { return numGlyphs_; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    // The action gives state, tips, click and its icon when the button has no glyph of
    // its own; never its text.
    void SetAction(QAction* action);
    QAction* Action() const { return action_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;
    // The glyph of the current state; empty when the button has none.
    QPixmap currentGlyph() const;

private:
    void releaseGroup();
    void updateFromAction();

    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
    bool transparent_ = true;
    bool hot_ = false;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    QPointer<QAction> action_;
};
