#pragma once

#include <QFrame>
#include <QModelIndex>

class QLabel;

/// The summary of the current tree row under the tree: its caption, and its values beside
/// their labels. Once every value of the row has arrived it turns green and a tap on it
/// opens the row's editor.
class TSelectedParamFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TSelectedParamFrame(QWidget *Parent = nullptr);

    /// Fills the panel from a row and shows it. Asking the row for its values is what makes
    /// the model read the ones it does not hold yet.
    void UpdateFrame(const QModelIndex &Index);

    bool IsClickable() const { return Clickable; }
    bool IsPressed() const { return Pressed; }

signals:
    void SignSelectFrameClick();

protected:
    void mousePressEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    /// Return, Enter or Space on the panel act as a tap on it.
    void keyPressEvent(QKeyEvent *E) override;
    void paintEvent(QPaintEvent *E) override;

private:
    QLabel *Title;
    QLabel *Labels;
    QLabel *Values;
    bool Clickable = false;
    bool Pressed = false;
};
