/*
 * Supplies display names from five constant per-language lists, plus a numbered fallback. Two
 * routes lead out: GetRandom draws from engine::Random and reads EN_LIST alone, while ALL_LISTS
 * hands out pointers to the five lists under their language codes and leaves the choice to the
 * caller. Nothing here remembers which names were given, so repeated draws can return the same
 * one, and a caller that needs distinct names must compare them itself. The lists are filled
 * during static initialisation, so initialisers in other source files must not rely on their
 * contents.
 */
#include "core/utils/FakeUserNicks.h"

#include "engine/core/Random.h"

namespace ru::tovrik::core::Utils {

// Content data: invented nicknames, none taken from real players.
const std::vector<std::string> FakeUserNicks::RU_LIST = {
    "Паша2007", "Лёха7", "Грозный Ёжик", "Катя777", "Тёмный_Рыцарь",
    "Паша777", "Рыжий_Батон", "Андрюха_77", "Чемпион13", "Женя777",
    "Ваня_23", "Оля_42", "Лёха1", "Профи68", "Тихий Кот", "Маша_2007",
    "РыжийСокол", "Весёлый Викинг", "Макс_88", "Ваня_99", "Котэ20",
    "Тёмный Пельмень", "Быстрый_Кот", "Катя_99", "ГрозныйВорон",
    "Бублик_Дима", "Оля2007", "Грозный Ворон", "Лёха_42",
    "Грозный_Пряник", "Рыжий_Пират", "Батя", "Андрюха77",
    "Тёмный Медведь", "Лихой_Викинг", "Малыш5", "Старый_Кот",
    "Капитан78", "ДикийКот", "Настя77", "Бублик_Лёха", "Даша7",
    "Злой_Тигр", "Хитрый_Тигр", "Тихий_Пельмень", "Лёха88",
    "Капитан", "Дикий_Лис", "Андрюха99", "Тигра", "Дима_77",
    "Злой Викинг", "БыстрыйПряник", "РыжийБатон", "БыстрыйВолк",
    "Злой Пряник", "Шустрик40", "Макс_23", "Катя88", "Андрюха88",
    "Шустрик", "Хитрый_Ёжик", "БыстрыйЁжик", "ЛенивыйБарсук",
    "Весёлый Лис", "ГрозныйВикинг", "Грозный_Батон", "Ваня_1",
    "Дикий_Сокол", "ХитрыйПряник", "БыстрыйРыцарь", "Злой_Батон",
    "Макс_7", "Быстрый_Пельмень", "Катя_42", "Котэ", "Добрый Медведь",
    "ТихийТигр", "Рыжий_Медведь", "ХитрыйКот", "Весёлый Рыцарь",
    "Ваня_7", "Андрюха_1", "Юля228", "Ленивый_Сокол", "Лихой Барсук",
    "Паша42", "Капитан32", "Старый Пират", "Маша_42",
};

// Nicknames of several words are joined by underscores here, while RU_LIST also has entries with
// spaces ("Тихий Кот"), so a nickname must be handled as one whole string and not split at either
// character. The text is not ASCII: size() counts bytes, not letters, and "Їжачок" with its 6
// letters takes 12 bytes in UTF-8. Cutting a name at a byte count can therefore leave half a
// letter.
const std::vector<std::string> FakeUserNicks::UK_LIST = {
    "Козак_Степан", "Їжачок", "Сміливий_Лис", "Оксана_07",
    "Богдан2009", "Вітер_з_Карпат", "Тарас_Гамер", "Соловейко",
    "Кавуняка", "Мирослава", "Дідусь_Панас", "Ярик_88", "Зірочка",
    "Галя_з_Полтави", "Котигорошко", "Чорний_Ворон",
    "Ведмедик_Бо", "Олесь_Про", "Варенички", "Петрик_13", "Лелека",
    "Соняшник",
};

// The one list that GetRandom indexes. The upper bound of its draw comes from size(), so entries
// can be added or removed without touching that method, but at least one must stay, since an empty
// vector has no element to return. Some entries differ only in the separator, such as "ryan.pro"
// and "ryan_pro"; they are separate nicknames and would collide if punctuation were stripped. The
// count beside the declaration in the header is a plain comment that no code reads, so it has to
// be updated by hand.
const std::vector<std::string> FakeUserNicks::EN_LIST = {
    "sam_gamer", "ryan.theninja", "TheFox99", "EpicRacer", "ShadowHawk", "JollyGhost", "tom.pro",
    "lilytheninja", "SleepyTiger", "JollyNoodle", "xXBear", "AngryWizard", "FunkyComet9", "GrumpyDragon",
    "FuzzyMuffin2000", "MrDragonJr", "MysticRocket", "ryan.pro", "SilentTiger", "NeonWolf2005",
    "BraveDragon23", "DrStorm", "EpicSamurai", "GoldenRocket69", "LoneFox", "LilMonkey", "nicktheblade",
    "LoneBadger69", "SaltyBlade77", "EpicPickle88", "BigShark", "RoyalNoodle", "SwiftRaven2005",
    "GrumpyWizard", "TheViper99", "BravePanda", "avathecookie", "NeonOtter23", "LilWaffleJr", "SirNoodle99",
    "CosmicPotato", "DrFox99", "LittleGhost", "SpicyMonkey99", "ThePirate", "EpicKnight", "LilViper",
    "MysticViper", "max_xd", "NobleOtter23", "DarkLlama", "MrBladeXx", "DrGhostXx", "FrostyWolf7",
    "SwiftPotato", "ryan_xd", "RustyLlama123", "IronRaven", "chloerules", "ellathefox", "CrazyNinja",
    "lily.pro", "RustyGhost99", "amy_gamer", "LoneGamer21", "IronPotato", "TurboRocket", "chloe.xd",
    "SaltyBadger777", "amypro", "EpicHawk21", "TinyRaven88", "SilentRocket", "ethan.pro", "ShadowBadger",
    "SwiftTiger", "SleepyGhost", "SilentMuffin88", "PixelNinja777", "JollyRacer", "BravePirate", "RoyalGamer",
    "SaltySamurai777", "BraveStorm", "FrostyHunter", "RoyalLlama23", "SneakyPenguin99", "BlueHawk",
    "MrMonkey", "lily_pro", "DarkNoodle", "LazyTiger", "BigNinja", "FunkyGhost", "TheRangerJr",
    "SaltyMonkey2005", "TurboPotato", "MrWizardXx", "TheMonkey", "GoldenFalcon2005", "FrostyRaven",
    "LilNinjaXx", "CrazyComet88", "MrHunter", "RustyMonkey69", "josh.248", "SleepyComet", "DarkPirate",
    "CaptainOtterXx", "leopro", "DrWizard99", "BigTiger", "ethan191", "PixelOtter", "GoldenCookie",
    "noah.rules", "oliviapro", "FuzzyTiger", "LuckyWolf22", "FunkyNoodle", "ryan_pro", "IronShark",
    "LittleBandit", "AngryGamer7", "SwiftWaffle", "CosmicTiger77", "maxxd", "TurboWolf", "CaptainGhost",
    "xXPickleXx", "NinjaHawk22", "SaltyGhost123", "TheLlama", "CosmicComet", "NobleNinja", "DarkRaven88",
    "IronPirate", "DrPickleXx", "nick.gamer", "RoyalNinja", "AngryPotato2000", "DrWaffle", "max188",
    "MrRacerJr", "xXWizardXx", "ava_gamer", "SpicySamurai", "xXLlamaJr", "amygamer", "FuzzyWolf",
    "RoyalLlama", "joshpro", "SirWizard99", "SpicyPenguin", "noah_pro", "AngryRocket", "tomgamer",
    "GrumpyHunter", "TheWolf", "kate_thefalcon", "alex.rules", "BigFalcon", "nick.799", "RapidRacer",
    "EpicNinja", "nick.xd", "nick.pro", "josh979", "josh_rules", "FunkyRaven", "CrazyRaven9",
    "SwiftSamurai2000", "alex_xd", "NeonGhost", "RustyMuffin", "LuckyHawk", "LittleStorm", "nickthepickle",
    "WildCookie", "IronComet11", "CaptainRacer", "jake.pro", "LilPickleXx", "IronPenguin11", "amy_rules",
    "CaptainRaven", "SilentFox42", "AngryMonkey", "RapidFox23", "NinjaJester", "AngryMuffin", "xXWolf",
    "max.gamer", "tom_pro", "PixelRacer123", "RedHunter22", "LilBear", "HappyRaven", "DrBanditJr",
    "SirGhostXx", "LuckyOtter", "TurboNoodle", "MysticPotato21", "DarkWizard77", "EpicSamurai22",
    "RustyRacer", "SwiftWizard123", "SilentHunter101", "CaptainWaffle", "MysticWolf101", "SleepyBear",
    "josh_xd", "DrPilotJr", "LuckyFalcon", "LoneBandit", "LazyPenguin", "LoneOtter", "LittleJester",
    "PixelSamurai11", "FuzzyBadger", "CrazyPotato123", "CosmicPirate", "nick_thetiger", "SpicyPanda",
    "GoldenTiger", "GrumpyBear", "SaltyOtter", "LilCookieXx", "DrTiger99", "PixelTiger", "LazyBadger13",
    "LoneLlama22", "liam.785", "PixelBandit", "NinjaNinja", "JollyBadger", "SwiftBandit", "TinyStorm",
    "alex.thedragon", "leo945", "BravePilot", "TinyRaven", "FuzzyHawk", "FrostyBandit88", "LilBear99",
    "emma_rules", "lucasxd", "HappyWolf42", "LoneRacer2005", "RustyRaven", "ella.gamer", "JollyWizard23",
    "sam_xd", "NeonOtter", "amy.xd", "ShadowRanger99", "SirBandit", "TheBanditXx", "alexgamer",
    "zoethemuffin", "PixelViper", "FuzzyMuffin99", "SwiftBadger77", "sam_thecomet", "RoyalPanda", "GrumpyFox",
    "kate.xd", "HappyShark2010", "JollyViper42", "GrumpyKnight", "kate147", "ethanpro", "LoneSamurai7",
    "xXPirate", "SwiftPilot", "SaltyPotato", "ella468", "LazyOtter99", "nickpro", "BraveWaffle42",
    "mia.rules", "BlueStorm", "TinyKnight11", "MrMonkey99", "SpicyPirate", "CaptainBlade", "PixelGamer",
    "lily.rules", "GrumpyMonkey", "AngryFox", "katexd", "IronWaffle", "FrostyBandit2000", "FunkyOtter11",
    "SilentComet", "xXBadgerJr", "MysticNoodle9", "TinyPickle", "GoldenRocket2005", "noah240", "RapidGhost7",
    "LuckyPanda", "BraveJester", "FuzzyWizard13", "FunkyDragon", "EpicLlama13", "mia_gamer", "RustyNoodle",
    "HappyTiger", "MightyFalcon7", "CaptainRangerJr", "BlueGamer", "DarkPanda",
};

// Near-identical entries such as "迷糊奶茶" and "迷糊的奶茶" are separate nicknames. Each of these
// characters takes three bytes in UTF-8, so "阿芳" has a size() of 6, and a width or length limit
// must count characters instead of bytes.
const std::vector<std::string> FakeUserNicks::ZH_LIST = {
    "小涛", "小鹏401", "迷糊奶茶", "星空的兔子", "老明415", "孤独骑士", "雨中的兔子",
    "可爱飞龙", "雨中西瓜", "大明", "无敌的奶茶", "老磊108", "老磊", "风中的老虎",
    "懒懒的小狗", "酷酷星星", "追梦剑客", "小磊", "迷糊的熊猫", "孤独的骑士",
    "小婷703", "月下小猫", "酷酷兔子", "开心狐狸", "无敌旅人", "月下的蘑菇",
    "迷糊的奶茶", "老鹏606", "安静飞龙", "阿芳", "逍遥狐狸", "逍遥的狐狸", "阿杰",
    "大涛", "疯狂的奶茶", "迷糊的西瓜", "星空包子", "孤独蘑菇", "可爱蘑菇", "阿明",
    "懒懒的西瓜", "无敌剑客", "阿芳626", "大鹏40", "酷酷的飞龙", "小涛163",
    "可爱的小猫", "小磊84", "阿杰414", "风中的蘑菇", "大磊", "酷酷奶茶", "酷酷熊猫",
    "温柔的小狗", "迷糊的老虎", "风中的狐狸", "勇敢的狐狸", "小磊812", "酷酷行者",
    "阿丽820", "老强", "孤独兔子", "追梦骑士", "温柔熊猫", "老明", "大杰552",
    "雨中的小猫", "懒懒的小猫", "阿强472", "阿明204", "孤独老虎", "老丽",
    "安静的小狗", "温柔老虎", "阿明212", "懒懒的包子", "开心的少年", "阿婷",
    "阿丽577", "星空的剑客", "快乐的老虎", "可爱的行者", "疯狂兔子", "酷酷的包子",
    "疯狂的骑士", "小芳57", "小芳", "老丽816", "风中的奶茶", "逍遥的奶茶",
    "快乐兔子", "孤独奶茶", "风中骑士", "逍遥包子", "可爱剑客", "疯狂西瓜",
    "勇敢兔子", "老伟", "阿伟149", "星空的蘑菇",
};

// Several scripts are mixed here, sometimes for the same word: "青いネコ" and "青い猫" are two entries,
// and an exact string comparison keeps them apart. As with the other lists, the position of an
// entry carries no meaning in this class, so new names can go anywhere.
const std::vector<std::string> FakeUserNicks::JA_LIST = {
    "ゆい28", "みおくん", "そうた丸", "みお", "もちもち王", "れんちゃん",
    "たこ焼き", "そうた62", "雪のうさぎ", "雪の星", "れん丸", "小さなパンダ",
    "ぴよ", "青いうさぎ", "青いひよこ", "おにぎりさん", "森の忍者", "はるとくん",
    "風の旅人", "もちもちさん", "たくみ丸", "白いたぬき", "赤いネコ", "月のネコ",
    "雪の魔法使い", "風のパンダ", "月のたぬき", "星の星", "れん", "ミケ", "星の猫",
    "ゆうき丸", "森のドラゴン", "元気なパンダ", "雪のネコ", "たこ焼きさん",
    "眠れる勇者", "小さな星", "星の勇者", "夜空の侍", "青いパンダ", "あおい",
    "小さなドラゴン", "白いネコ", "星のドラゴン", "夜空の魔法使い",
    "ひなたちゃん", "夜空の狐", "赤い忍者", "おにぎり5", "ゆうきくん",
    "ぽんた先生", "元気なたぬき", "ななちゃん", "赤い狐", "さくら", "小さな旅人",
    "星の魔法使い", "月の星", "ひなた4", "青いネコ", "そうたちゃん",
    "たこ焼き先生", "ゆいくん", "コロ助7", "小さな狐", "月のパンダ", "たこ焼き王",
    "眠れるドラゴン", "夜空のネコ", "森の魔法使い", "はると76", "元気な魔法使い",
    "たくみくん", "青い猫", "小さなネコ", "コロ助王", "夜空のドラゴン",
    "元気な星", "眠れる狐", "ネコ丸", "星のうさぎ", "はると", "おにぎり王",
    "雪の旅人", "ぴよ先生", "眠れるパンダ", "雪の勇者", "ななくん", "ぴよさん",
    "森の勇者", "さくらちゃん", "ゆうきちゃん", "元気な旅人", "小さな桜",
    "白いドラゴン", "白いパンダ", "雪の桜", "ゆうき17", "ゆうき18",
};

// Returns a reference to one table shared by all callers. It holds addresses, so no nickname is
// copied, and the pointers are never null and stay owned by the class: callers must not delete
// them. As the table is a sequence of pairs and not a map, finding a language means scanning for
// its code, and the caller has to decide what happens when a code such as "de" is not there.
const std::vector<std::pair<std::string, const std::vector<std::string>*>>& FakeUserNicks::ALL_LISTS() {
  // Being local and static, the table is built once, on the first call, and later calls reuse it.
  // A new language needs a declaration in the header, a definition above and a pair here; without
  // the pair, code that walks this table won't reach the new list.
  static const std::vector<std::pair<std::string, const std::vector<std::string>*>> lists = {
      {"en", &EN_LIST}, {"ru", &RU_LIST}, {"uk", &UK_LIST}, {"zh", &ZH_LIST}, {"ja", &JA_LIST}};
  return lists;
}

// Makes two draws from engine::Random on either path: one to choose the path, one for the index or
// the number. Adding or dropping a draw would shift the results of whatever draws from the same
// generator afterwards.
std::string FakeUserNicks::GetRandom() {
  // The integer Range leaves out its upper bound, so with 313 entries the index runs from 0 to 312
  // and size() can be passed without subtracting one. A value of exactly 0.1f fails the comparison
  // and takes the numbered fallback.
  if (engine::Random::value() > 0.1f) return EN_LIST[size_t(engine::Random::Range(0, int(EN_LIST.size())))];
  return GetDefaultRandom();
}

// The exclusive upper bound gives 8999 possible numbers, each with four digits, so no padding is
// needed. Repeats are possible, and the result is not checked against earlier ones.
std::string FakeUserNicks::GetDefaultRandom() { return "Player" + std::to_string(engine::Random::Range(1000, 9999)); }

}  // namespace ru::tovrik::core::Utils
