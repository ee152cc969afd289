#pragma once
// The statement a window's cursor runs for a screen at a time. Sorted by the root's single
// key with conditions, it is written as two steps the planner keeps apart: the distinct
// keys the conditions find, sorted, then for each key in turn its rows through the
// search's own joins and conditions. The cursor then sorts only the keys, so the first
// screen costs what finding the hits' keys costs, wherever in the key order the hits lie;
// the plain statement would either walk the whole table in key order until the screen is
// full or join and sort every hit's whole row first. Any other search is GetSQL's.
#include <QString>

class IZylQueryBuilder;

// GetSQL's rows in GetSQL's order, with the same result columns (ZYL_QuerySystem_Imp.cpp).
QString ZylCursorSQL(IZylQueryBuilder* builder);
