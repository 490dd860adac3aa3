// Help tables and subtables: from resources (HELPINIT in the resource-id
// form, HM_LOAD_HELP_TABLE) or from a program's own HELPTABLE records
// (HM_CREATE_HELP_TABLE).
#include "HelpManager.h"

namespace pm::help {

ULONG LoadTableResource(HelpInstance* inst, HMODULE hmod, USHORT idTable) {
    std::vector<res::HelpTableEntry> rows;
    if (!res::LoadHelpTable(hmod, idTable, &rows)) return HMERR_HELPTABLE_UNDEFINE;
    std::vector<HelpTableRow> table;
    for (const res::HelpTableEntry& e : rows) {
        HelpTableRow row;
        row.idWindow = e.idWindow;
        row.idExtPanel = e.idExtPanel;
        // A row whose subtable resource is missing keeps only its extended
        // help; a request for one of its items reports the missing subitem.
        if (e.idSubtable != 0) row.haveSubtable = res::LoadHelpSubtable(hmod, e.idSubtable, &row.items);
        table.push_back(std::move(row));
    }
    inst->table = std::move(table);
    return 0;
}

ULONG LoadTableStruct(HelpInstance* inst, const HELPTABLE* pht) {
    if (pht == nullptr) return HMERR_HELPTABLE_UNDEFINE;
    std::vector<HelpTableRow> table;
    for (const HELPTABLE* p = pht; p->idAppWindow != 0; ++p) {
        HelpTableRow row;
        row.idWindow = p->idAppWindow;
        row.idExtPanel = p->idExtPanel;
        if (const HELPSUBTABLE* sub = p->phstHelpSubTable) {
            USHORT cPerEntry = sub[0];
            if (cPerEntry < 2) return HMERR_INVALID_HELPSUBITEM_SIZE;
            for (const HELPSUBTABLE* e = sub + 1; e[0] != 0; e += cPerEntry)
                row.items.push_back(res::HelpSubtableEntry{e[0], e[1]});
            row.haveSubtable = true;
        }
        table.push_back(std::move(row));
    }
    inst->table = std::move(table);
    return 0;
}

const HelpTableRow* FindRow(const HelpInstance* inst, USHORT idWindow) {
    for (const HelpTableRow& row : inst->table)
        if (row.idWindow == idWindow) return &row;
    return nullptr;
}

}  // namespace pm::help
