#pragma once
// Redraws what a sheet window shows of its current record besides the grid:
// the level boxes and the small chart.
#include "platform/db/recordset.h"

#include <vector>

class SheetWindow;

// Level box j of `window` takes the colour and text of band j of its current
// record, for each of the window's own bands (all boxes empty at the end of
// the record set).
void FillLevBoxes(SheetWindow& window);

// Redraws `window`'s small chart from its current record over the window's
// own bands, the first of them `firstBand` of the band table (its sheet's
// First Band), and refreshes its grid. A value the chart cannot take is
// reported by message.
void FillChart(SheetWindow& window, int firstBand);

// The current record of a record set in field order; empty, with `atEnd`
// set, when there is no current record.
std::vector<db::Value> currentFields(db::Recordset& rs, bool& atEnd);
