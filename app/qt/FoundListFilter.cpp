// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/FoundListFilter.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Compatibility composition makes the full-width and half-width forms one (half-width
// katakana with their sound marks included); case folding makes letter case one.
QString Folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// Each row keeps its title folded, so that a change of the filter folds only the filter.
constexpr int FoldedTitleRole = Qt::UserRole + 1;

}  // namespace

bool TitleMatchesFilter(const QString& title, const QString& filter)
{
    return Folded(title).contains(Folded(filter));
}

FoundListFilter::FoundListFilter(QLineEdit* edit, QListWidget* list) : QObject(list), list_(list)
{
    connect(edit, &QLineEdit::textChanged, this, &FoundListFilter::Refilter);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { ApplyTo(first, last); });
    Refilter(edit->text());
}

void FoundListFilter::Refilter(const QString& filter)
{
    filter_ = Folded(filter);
    ApplyTo(0, list_->count() - 1);
}

void FoundListFilter::ApplyTo(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* item = list_->item(row);
        QVariant folded = item->data(FoldedTitleRole);
        if (!folded.isValid()) {
            folded = Folded(item->text());
            item->setData(FoldedTitleRole, folded);
        }
        list_->setRowHidden(row, !folded.toString().contains(filter_));
    }
}
