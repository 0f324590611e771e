/*
 * Fills the type cache from a hook that counts its calls, then looks entries up both ways; an
 * unknown name gives 0 and an unknown id an empty name.
 */
#include <gtest/gtest.h>

#include "commands/command_services.h"
#include "commands/strat_type_cache.h"

TEST(StratTypeCache, LookupsBetweenIdsAndNames)
{
    int loads = 0;
    command_hooks().strat_types = [&loads] {
        ++loads;
        StratTypeRecord shale, sand;
        shale.id = 7;
        shale.name = "Shale";
        sand.id = 3;
        sand.name = "Sand";
        return std::vector<StratTypeRecord>{sand, shale};
    };
    load_strat_type_cache();
    EXPECT_EQ(strat_type_id_of_name("SHALE"), 7) << "names match without regard to case";
    EXPECT_EQ(strat_type_id_of_name("Granite"), 0);
    EXPECT_EQ(strat_type_name_of_id(3), "Sand");
    EXPECT_EQ(strat_type_name_of_id(99), "");
    EXPECT_EQ(loads, 1) << "a filled cache is not reloaded by the lookups";
    // Reloading without a hook empties the cache, so id 3 no longer has a name.
    command_hooks().strat_types = nullptr;
    load_strat_type_cache();
    EXPECT_TRUE(strat_type_cache().empty());
    EXPECT_EQ(strat_type_name_of_id(3), "");
}
