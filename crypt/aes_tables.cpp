#include "crypt/aes_tables.h"

constexpr AesTables aes_tables = make_aes_tables();

void build_aes_tables() {}
