#pragma once

#include <QModelIndex>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TDvcParamsModel;

/// "Найти": a search field over the parameter tree and the rows that match, each with its
/// path; choosing one hands its index on.
class TParamSearchWidget : public QWidget {
    Q_OBJECT
public:
    /// Results beyond this many are counted but not listed.
    static constexpr int kMaxListed = 300;

    explicit TParamSearchWidget(TDvcParamsModel *Model, QWidget *Parent = nullptr);

    /// Empties the field and the list and puts the cursor in the field.
    void Reset();
    QLineEdit *Field() const { return Edit; }
    QListWidget *Results() const { return List; }
    QString CountText() const;

signals:
    /// A result was chosen: the row of the tree to show.
    void SignChosen(QModelIndex Row);

public slots:
    void OnQueryChanged(const QString &Query);

protected:
    /// Return or Enter on a result chooses it, as a tap does.
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void choose(QListWidgetItem *Item);

    TDvcParamsModel *Model;
    QLineEdit *Edit;
    QLabel *Count;
    QListWidget *List;
};
