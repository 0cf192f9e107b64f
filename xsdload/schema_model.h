// The schema model: Types, Elements, Attributes and Type Entries tables.
#pragma once

namespace xsd {

struct SchemaModel {};

}  // namespace xsd
