#pragma once
// Estimate rows served by the emulated server as the host's estimate store
// (provider "ESTIMATE"); columns a row does not name are "0".

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "host/server/EmulatedServer.h"

#include <QStringList>
#include <map>

inline void AddEstimateRow(EmulatedServer& Server, const std::map<QString, QString>& Values)
{
    TEmulatedTable* table = Server.Table(QStringLiteral("ESTIMATE"));
    if (!table) {
        QStringList columns;
        const TNDataStore* store = ExpenseDM->Estimate();
        for (int f = 0; f < store->FieldCount(); ++f)
            columns << store->FieldData().Items(f).Name();
        table = &Server.AddTable(QStringLiteral("ESTIMATE"), columns);
    }
    QStringList row;
    for (const QString& column : table->Columns()) {
        auto it = Values.find(column);
        row << (it != Values.end() ? it->second : QStringLiteral("0"));
    }
    table->AddRow(row);
}
