/*
 * Builds the engine class of a global object from three tables. The caller's values and the
 * general functions followed by the extras are copied into vectors, each gets a terminating row,
 * and one definition is passed to JSClassCreate.
 */
#include "scripthost/GlobalClass.h"

#include "scripthost/GeneralScriptFunctions.h"

#include <vector>

JSClassRef CreateGlobalClass(std::span<const JSStaticValue> values,
                             std::span<const JSStaticFunction> extraFunctions) {
    // The engine copies both tables into the class, so they need to live only for this call.
    std::vector<JSStaticValue> valueTable(values.begin(), values.end());
    valueTable.push_back(JSStaticValue{nullptr, nullptr, nullptr, 0});

    const std::span<const JSStaticFunction> general = GeneralScriptFunctions();
    std::vector<JSStaticFunction> functionTable(general.begin(), general.end());
    functionTable.insert(functionTable.end(), extraFunctions.begin(), extraFunctions.end());
    // The engine reads each table up to its all-null row, so the row must be appended after the
    // extras.
    functionTable.push_back(JSStaticFunction{nullptr, nullptr, 0});

    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.attributes = kJSClassAttributeNoAutomaticPrototype;
    definition.staticValues = valueTable.data();
    definition.staticFunctions = functionTable.data();
    return JSClassCreate(&definition);
}
