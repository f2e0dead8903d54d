#pragma once

#include "foundation/odbc/OdbcConnection.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>

// The script class ZRecordSet: the rows of one statement, made only by `ZDatabase.Select`; no global
// property names it. Its class is created on first use and stays until the program ends.
JSClassRef GetZRecordSetClass();

// A new ZRecordSet object of the statement's rows on the connection, opened at once. opened tells
// whether that worked; when not, the record set's LastError is written to the script log and the
// object is returned all the same, for its LastError. Null only when no object could be made.
JSValueRef CreateZRecordSetObject(JSContextRef context,
                                  const std::shared_ptr<MRBOdbc::COdbcConnection>& connection,
                                  const char* sql, int cursorType, int concurrency, bool& opened);
