// SPDX-License-Identifier: GPL-3.0-or-later
// The found list's filter: the entries whose title, as the list shows it, holds the text
// typed into the filter's edit stay in view and the others are hidden; the rows, and with
// them the entries' numbers, stay as they are.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QListWidget;

// Whether title holds filter, letter case and the full-width and half-width forms of
// letters, digits and katakana set aside; every title holds an empty filter.
bool TitleMatchesFilter(const QString& title, const QString& filter);

class FoundListFilter : public QObject {
public:
    // Filters list by what edit holds, now and whenever either changes.
    FoundListFilter(QLineEdit* edit, QListWidget* list);

private:
    void Refilter(const QString& filter);
    void ApplyTo(int first, int last);   // rows

    QListWidget* list_;
    QString filter_;   // folded
};
