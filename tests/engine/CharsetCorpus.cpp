/*
 * Builds tables of named points in many languages as UTF-8 and rewrites UTF-8 text in other
 * charsets, so that tests have input whose right decoding is known. Fixed word lists supply the
 * texts, a picker chooses the entry for each line, by formula or from a seeded generator, and one
 * builder joins them with computed numbers. The encoder turns the engine's own decoding tables
 * round where it has them and hands other charsets to the system. The word lists and the reversed
 * tables are built on first use and kept for the whole run; the same arguments give the same table
 * text.
 */
#include "CharsetCorpus.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <random>

#include "CharsetSystem.h"
#include "Files.h"
#include "text/Charset.h"
#include "text/CharsetTables.h"

namespace varnoke::test {
namespace {

// The entries are pointers to string literals, so nothing here owns memory. They are copied into
// the tables byte for byte, which makes those UTF-8 only if the compiler's execution charset is
// UTF-8. No list may be empty, because the pickers take a remainder by its size.
struct Texts {
    std::vector<const char*> names;
    std::vector<const char*> addresses;
    std::vector<const char*> remarks;
    // The low edge of the range, not its centre: Table adds between 0.000 and 0.999 to each value,
    // so 127.0 gives 127.000000 to 127.999000.
    double east; // where the points lie
    double north;
};

// The lists are all declared ahead of the switch, so the first call builds every one of them,
// whichever language it asks for. Initialising function-local statics is thread-safe, and the
// returned reference stays good until the program ends.
const Texts& TextsOf(Language language) {
    // The syllables 똠 and 햏 are not among those of KS X 1001, which EUC-KR can write as one pair;
    // windows-949 has them in its extension. They make the text a test of 949 itself and should
    // survive any edit.
    static const Texts korean{
        {"서울역 관측정",        "똠방골 지하수공",  "햏골 마을우물", "부산항 제3부두",
         "대구 동성로",          "인천 송도 관측소", "광주 충장로",   "대전 유성온천",
         "울산 태화강변",        "수원 화성 북문",   "춘천 소양강댐", "강릉 경포대",
         "제주 한라산 1100고지", "포항 영일만",      "전주 한옥마을", "청주 상당산성",
         "목포 유달산",          "여수 오동도",      "경주 불국사",   "안동 하회마을"},
        {"서울특별시 중구 세종대로 110", "경기도 수원시 팔달구 효원로 1",
         "부산광역시 중구 중앙대로 120", "강원특별자치도 춘천시 신북읍 천전리",
         "제주특별자치도 제주시 1100로 2070", "경상북도 경주시 불국로 385",
         "전라남도 여수시 수정동 산1-11", "충청북도 청주시 상당구 산성동",
         "대전광역시 유성구 봉명동 574", "인천광역시 연수구 송도동 24-5"},
        {"지하수위 측정 완료", "펌프 교체 필요", "시추 중단 (암반 노출)", "수질 검사 대기",
         "관측정 뚜껑 파손", "똠방 씨 소유지", "햏 표지석 옆", "배수로 옆 2m", "정상",
         "겨울철 동결 주의"},
        127.0,
        37.5};
    // Half-width katakana are single bytes in windows-932 but two bytes each in EUC-JP, and this
    // list is used with both. The circled digits come from the vendor rows that 932 adds to JIS X
    // 0208.
    static const Texts japanese{{"東京駅 丸の内口",
                                 "ｼﾝｼﾞｭｸ ﾆｼｸﾞﾁ",
                                 "大阪城公園",
                                 "札幌時計台",
                                 "名古屋港 ガーデンふ頭",
                                 "福岡 天神",
                                 "横浜 みなとみらい",
                                 "京都 嵐山",
                                 "ｺｳﾍﾞ ﾊｰﾊﾞｰﾗﾝﾄﾞ",
                                 "仙台 青葉通り",
                                 "広島 平和記念公園",
                                 "那覇 国際通り",
                                 "金沢 兼六園",
                                 "ﾆｲｶﾞﾀ ﾊﾞﾝﾀﾞｲﾊﾞｼ",
                                 "熊本城",
                                 "長崎 グラバー園",
                                 "奈良公園",
                                 "函館山",
                                 "松山城",
                                 "鹿児島 桜島"},
                                {"東京都千代田区丸の内一丁目", "大阪府大阪市中央区大阪城１－１",
                                 "北海道札幌市中央区北１条西２丁目", "愛知県名古屋市港区港町",
                                 "福岡県福岡市中央区天神２丁目", "神奈川県横浜市西区みなとみらい",
                                 "京都府京都市右京区嵯峨天龍寺", "ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ﾆｼｼﾝｼﾞｭｸ",
                                 "沖縄県那覇市牧志", "石川県金沢市兼六町１"},
                                {"地下水位 観測中", "調査地点①", "ボーリング孔②", "水位計 交換済み",
                                 "地盤沈下に注意③", "ｹｲｿｸﾁｭｳ", "井戸 枯渇", "再調査が必要",
                                 "異常なし", "冬季は積雪のため欠測"},
                                139.7,
                                35.6};
    // The euro sign, the low and high quotation marks and the dash sit in 80-9F of windows-1252,
    // where ISO-8859-1 has control characters. The umlauts alone would not tell those two apart.
    static const Texts german{
        {"Müller-Straße 7",     "Großer Garten",          "Schloßplatz Brunnen",
         "Köln Hauptbahnhof",   "Düsseldorf Königsallee", "München Marienplatz",
         "Nürnberg Kaiserburg", "Würzburg Residenz",      "Lübeck Holstentor",
         "Görlitz Untermarkt",  "Grundwasserpegel Süd",   "Bad Tölz Kurpark",
         "Fürth Rathaus",       "Jena Saalebrücke",       "Weißensee Ufer",
         "Böblingen Seepark",   "Straßburger Platz",      "Überlingen Hafen",
         "Ölmühle Aue",         "Äußere Neustadt"},
        {"Müller-Straße 7, 13353 Berlin", "Hauptstraße 12, 80331 München",
         "Königstraße 3, 70173 Stuttgart", "Am Flußufer 9, 01067 Dresden",
         "Grüner Weg 22, 50667 Köln", "Lindenstraße 5, 20095 Hamburg",
         "Schönhauser Allee 40, 10435 Berlin", "Bahnhofstraße 1, 97070 Würzburg"},
        {"Pegel überprüft", "Bohrung abgebrochen", "Höhe über NN 312 m", "Messstelle gestört",
         "Kosten 1.200 €", "„Alter Brunnen“ – verfüllt", "Zugang über Hof", "Wasserstand fällt",
         "Prüfung nötig", "keine Auffälligkeiten"},
        10.4,
        51.2};
    // The œ of Cœur (9C) and the euro sign (80) are in windows-1252 but not in ISO-8859-1; the
    // other accented letters have the same bytes in both.
    static const Texts french{
        {"Château de Versailles",  "Place de l'Étoile",        "Gare de Lyon",
         "Cathédrale Notre-Dame",  "Pont d'Avignon",           "Île de Ré",
         "Forêt de Fontainebleau", "Théâtre antique d'Orange", "Cœur de ville",
         "Bassin d'Arcachon",      "Puits de la Fontaine",     "Rivière Ardèche",
         "Mont Saint-Michel",      "Aéroport de Nîmes",        "Écluse de Béziers",
         "Marché de Noël",         "Fête de la Musique",       "Pointe du Raz",
         "Lac d'Annecy",           "Vieux-Port de Marseille"},
        {"12 rue de la Paix, 75002 Paris", "3 place Bellecour, 69002 Lyon",
         "8 quai des Chartrons, 33000 Bordeaux", "5 avenue Jean-Médecin, 06000 Nice",
         "1 rue Sainte-Catherine, 59000 Lille", "17 boulevard Gambetta, 31000 Toulouse",
         "2 allée des Bouleaux, 44000 Nantes", "9 chemin de la Forêt, 67000 Strasbourg"},
        {"Puits asséché", "Forage arrêté", "Relevé effectué", "À vérifier", "Niveau d'eau élevé",
         "Accès par la cour", "Pompe à remplacer", "Contrôle prévu en été", "Rien à signaler",
         "Coût 1 200 €"},
        2.3,
        46.6};
    // Used with windows-1250 and with ISO-8859-2, which agree on many letters but not on š, ž and
    // ť: š is 9A in the first and B9 in the second. Names with these letters are what separates
    // the two.
    static const Texts czech{{"Praha Hlavní nádraží",
                              "Brno náměstí Svobody",
                              "Ostrava Důl Michal",
                              "Plzeň Pivovar",
                              "Olomouc Horní náměstí",
                              "České Budějovice",
                              "Karlovy Vary Vřídlo",
                              "Liberec Ještěd",
                              "Hradec Králové",
                              "Ústí nad Labem",
                              "Pardubice Zámek",
                              "Třebíč Židovská čtvrť",
                              "Český Krumlov",
                              "Kutná Hora Sedlec",
                              "Žďár nad Sázavou",
                              "Tábor Žižkovo náměstí",
                              "Jihlava Masarykovo náměstí",
                              "Mělník soutok",
                              "Říčany rybník",
                              "Znojmo Rotunda"},
                             {"Wilsonova 8, 120 00 Praha 2", "Náměstí Svobody 1, 602 00 Brno",
                              "Štefánikova 12, 301 00 Plzeň", "Husova 4, 370 01 České Budějovice",
                              "Třída Míru 60, 530 02 Pardubice", "Žižkova 15, 586 01 Jihlava"},
                             {"Vrt ukončen", "Měření hladiny", "Studna vyschlá", "Kontrola nutná",
                              "Čerpadlo vyměněno", "Přístup přes dvůr", "Hladina klesá",
                              "Bez závad", "Ověřit v létě", "Poškozený uzávěr"},
                             15.5,
                             49.8};
    // Here ą, ś and ź differ between windows-1250 and ISO-8859-2 while ł and ó do not. The byte B9
    // is ą in the first and š in the second, so a wrong guess still yields letters, just the wrong
    // ones.
    static const Texts polish{
        {"Kraków Rynek Główny",     "Łódź Piotrkowska",      "Gdańsk Długi Targ",
         "Wrocław Ostrów Tumski",   "Poznań Stary Rynek",    "Zielona Góra",
         "Bielsko-Biała",           "Świnoujście Latarnia",  "Źródło Świętej Anny",
         "Zakopane Gubałówka",      "Toruń Starówka",        "Częstochowa Jasna Góra",
         "Białystok Pałac",         "Rzeszów Zamek",         "Łańcut Zamek",
         "Kielce Kadzielnia",       "Żywiec Jezioro",        "Sopot Molo",
         "Szczecin Wały Chrobrego", "Lublin Brama Krakowska"},
        {"ul. Floriańska 14, 31-019 Kraków", "ul. Piotrkowska 104, 90-926 Łódź",
         "ul. Długa 46, 80-831 Gdańsk", "pl. Solny 5, 50-061 Wrocław",
         "ul. Półwiejska 42, 61-888 Poznań", "ul. Żeromskiego 3, 25-369 Kielce"},
        {"Otwór wiertniczy", "Pomiar zakończony", "Studnia wyschnięta", "Wymaga sprawdzenia",
         "Pompa wymieniona", "Dojazd przez podwórze", "Poziom wody spada", "Bez uwag",
         "Źle zabezpieczony", "Kontrola w przyszłym miesiącu"},
        19.1,
        52.1};
    // Written in windows-1251, KOI8-R and IBM866. Small letters of KOI8-R fall on capitals of
    // 1251, so a mistaken decoding still looks like Cyrillic. The ё in заменён lies outside the
    // run of the other small letters in all three.
    static const Texts russian{
        {"Москва Красная площадь",
         "Санкт-Петербург Невский проспект",
         "Новосибирск вокзал",
         "Екатеринбург Плотинка",
         "Казань Кремль",
         "Нижний Новгород Стрелка",
         "Самара набережная",
         "Ростов-на-Дону",
         "Владивосток Золотой мост",
         "Иркутск Ангара",
         "Ярославль Волжская",
         "Тверь Речной вокзал",
         "Мурманск порт",
         "Сочи Дендрарий",
         "Калининград Остров",
         "Пермь Кама",
         "Уфа Монумент",
         "Омск Иртыш",
         "Томск Лагерный сад",
         "Чебоксары залив"},
        {"ул. Тверская, д. 7, Москва", "Невский пр., д. 28, Санкт-Петербург",
         "ул. Ленина, д. 15, Екатеринбург", "ул. Баумана, д. 44, Казань",
         "ул. Большая Покровская, д. 3, Нижний Новгород", "Красный пр., д. 101, Новосибирск"},
        {"Скважина пробурена", "Уровень воды измерен", "Требуется проверка", "Колодец высох",
         "Насос заменён", "Доступ через двор", "Уровень падает", "Без замечаний", "Проверить летом",
         "Крышка повреждена"},
        37.6,
        55.7};
    // Most letters have the same byte in windows-1253 and ISO-8859-7, but Ά is A2 in the first and
    // B6 in the second. Άργος is therefore worth more here than a name without that capital.
    static const Texts greek{
        {"Αθήνα Σύνταγμα",
         "Θεσσαλονίκη Λευκός Πύργος",
         "Πάτρα λιμάνι",
         "Ηράκλειο Ενετικό τείχος",
         "Λάρισα Αρχαίο θέατρο",
         "Βόλος παραλία",
         "Ιωάννινα λίμνη",
         "Ρόδος Παλιά Πόλη",
         "Χανιά Φάρος",
         "Καλαμάτα Κάστρο",
         "Άργος πλατεία",
         "Έδεσσα καταρράκτες",
         "Ύδρα λιμάνι",
         "Όλυμπος καταφύγιο",
         "Ναύπλιο Παλαμήδι",
         "Κέρκυρα Σπιανάδα",
         "Δελφοί",
         "Μετέωρα",
         "Καβάλα υδραγωγείο",
         "Σέρρες κέντρο"},
        {"Οδός Ερμού 12, Αθήνα", "Λεωφόρος Νίκης 5, Θεσσαλονίκη", "Οδός Μαιζώνος 30, Πάτρα",
         "Πλατεία Ελευθερίας 1, Ηράκλειο", "Οδός Ιάσονος 8, Βόλος", "Οδός Αριστοτέλους 44, Καβάλα"},
        {"Γεώτρηση ολοκληρώθηκε", "Μέτρηση στάθμης", "Απαιτείται έλεγχος", "Το πηγάδι στέρεψε",
         "Η αντλία αντικαταστάθηκε", "Είσοδος από την αυλή", "Η στάθμη πέφτει",
         "Χωρίς παρατηρήσεις", "Έλεγχος το καλοκαίρι", "Κατεστραμμένο κάλυμμα"},
        23.7,
        38.0};
    static const Texts chineseSimplified{
        {"北京天安门广场", "上海外滩",   "广州塔",     "深圳湾公园",     "成都宽窄巷子",
         "杭州西湖断桥",   "南京夫子庙", "武汉黄鹤楼", "西安钟楼",       "重庆解放碑",
         "天津古文化街",   "苏州拙政园", "青岛栈桥",   "厦门鼓浪屿",     "昆明滇池",
         "长沙橘子洲",     "郑州二七塔", "沈阳故宫",   "哈尔滨中央大街", "桂林漓江"},
        {"北京市东城区东长安街", "上海市黄浦区中山东一路", "广东省广州市海珠区阅江西路",
         "四川省成都市青羊区长顺上街", "浙江省杭州市西湖区北山街", "湖北省武汉市武昌区蛇山"},
        {"地下水监测井", "水位已测量", "钻孔完成", "需要复查", "水泵已更换", "从院子进入",
         "水位下降", "无异常", "夏季复测", "井盖损坏"},
        116.4,
        39.9};
    static const Texts chineseTraditional{
        {"台北車站",   "高雄港",     "台中公園",   "台南赤崁樓",   "新竹科學園區",
         "花蓮太魯閣", "基隆廟口",   "嘉義阿里山", "宜蘭礁溪",     "屏東墾丁",
         "桃園機場",   "彰化八卦山", "南投日月潭", "澎湖跨海大橋", "金門莒光樓",
         "苗栗三義",   "雲林北港",   "台東鹿野",   "新北淡水老街", "馬祖北竿"},
        {"臺北市中正區北平西路", "高雄市鼓山區蓬萊路", "臺中市中區公園路", "臺南市中西區赤崁街",
         "新竹市東區新安路", "花蓮縣秀林鄉富世村"},
        {"地下水觀測井", "水位已量測", "鑽孔完成", "需要複查", "抽水機已更換", "由院子進入",
         "水位下降", "無異常", "夏季複測", "井蓋損壞"},
        121.5,
        25.0};
    // East is negative, so every line has a minus sign in that column: from -3.700000 to -2.701000
    // once the offset is added.
    static const Texts spanish{
        {"Plaza de España", "Estación de Atocha", "Puerta del Sol", "Catedral de León",
         "Río Guadalquivir", "Peñíscola castillo", "Málaga puerto", "Cádiz muralla",
         "Córdoba mezquita", "Logroño centro"},
        {"Calle Mayor 5, 28013 Madrid", "Avenida de la Constitución 12, Sevilla",
         "Paseo de Gràcia 43, Barcelona", "Plaza del Ayuntamiento 1, Valencia"},
        {"Pozo seco", "Perforación detenida", "Medición realizada", "Revisión pendiente",
         "Acceso por el patio"},
        -3.7,
        40.4};
    static const Texts swedish{{"Göteborg hamn", "Malmö centralstation", "Västerås slott",
                                "Örebro torg", "Jönköping Vättern", "Linköping domkyrka",
                                "Norrköping ström", "Umeå älv", "Gävle strand", "Skåne fält"},
                               {"Storgatan 5, 411 38 Göteborg", "Östra Förstadsgatan 2, Malmö",
                                "Drottninggatan 12, Örebro", "Kungsgatan 44, Umeå"},
                               {"Brunnen torr", "Borrning avbruten", "Mätning utförd",
                                "Kontroll behövs", "Åtkomst via gården"},
                               15.0,
                               59.3};
    // The letters ő and ű exist in windows-1250 but not in windows-1252, where their bytes F5 and
    // FB read as õ and û.
    static const Texts hungarian{{"Budapest Hősök tere", "Debrecen Nagytemplom", "Szeged Dóm tér",
                                  "Pécs Széchenyi tér", "Győr Belváros", "Miskolc Tapolca",
                                  "Székesfehérvár", "Nyíregyháza", "Eger vár", "Sopron Tűztorony"},
                                 {"Kossuth Lajos utca 5, Budapest", "Piac utca 20, Debrecen",
                                  "Tisza Lajos körút 2, Szeged", "Király utca 14, Pécs"},
                                 {"Kút kiszáradt", "Fúrás leállt", "Mérés kész",
                                  "Ellenőrzés szükséges", "Bejárás az udvarról"},
                                 19.0,
                                 47.5};
    // Windows-1254 departs from 1252 in just six letters, Ğ, İ, Ş, ğ, ı and ş. Without them the
    // two give the same bytes; with them ş, written FE, would read as þ in 1252.
    static const Texts turkish{
        {"İstanbul Taksim Meydanı", "Ankara Kızılay", "İzmir Kordon", "Bursa Ulu Cami",
         "Şanlıurfa Balıklıgöl", "Eskişehir Porsuk", "Muğla Bodrum", "Çanakkale kordon",
         "Gaziantep kalesi", "Diyarbakır surları"},
        {"Atatürk Caddesi 5, İstanbul", "Gazi Mustafa Kemal Bulvarı 12, Ankara",
         "Cumhuriyet Meydanı 3, İzmir", "Şehitler Caddesi 44, Bursa"},
        {"Kuyu kurudu", "Sondaj durduruldu", "Ölçüm yapıldı", "Kontrol gerekli", "Avludan giriş"},
        32.8,
        39.9};
    // The ė is EB in windows-1257, which is ë in 1252, so the bytes alone are valid in both and
    // only the words show which is right.
    static const Texts lithuanian{{"Vilniaus Katedros aikštė", "Kaunas Laisvės alėja",
                                   "Klaipėdos uostas", "Šiauliai", "Panevėžys", "Alytus",
                                   "Marijampolė", "Utena ežeras", "Telšiai", "Trakų pilis"},
                                  {"Gedimino prospektas 5, Vilnius", "Laisvės alėja 12, Kaunas",
                                   "Tiltų gatvė 3, Klaipėda", "Vilniaus gatvė 44, Šiauliai"},
                                  {"Šulinys išdžiūvo", "Gręžimas sustabdytas", "Matavimas atliktas",
                                   "Reikia patikrinti", "Įėjimas per kiemą"},
                                  25.3,
                                  54.7};
    // Nothing here goes beyond ASCII, so the bytes are the same in UTF-8 and in the Windows code
    // pages, and the text holds no hint of its charset.
    static const Texts ascii{
        {"Old Mill", "North Gate", "Harbour Pier 3", "Station Road", "Hill Top", "River Bend",
         "Lake Shore", "Quarry East", "Church Lane", "Market Square"},
        {"12 High Street, Bath", "3 Mill Lane, York", "8 Quay Road, Bristol",
         "5 Station Road, Leeds"},
        {"water level measured", "pump replaced", "drilling stopped", "check needed", "ok"},
        -1.5,
        52.5};
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a new Language. Until it gets a case, such a value ends at the return below the switch and
    // yields the ASCII texts.
    switch (language) {
    case Language::Korean:
        return korean;
    case Language::Japanese:
        return japanese;
    case Language::German:
        return german;
    case Language::French:
        return french;
    case Language::Czech:
        return czech;
    case Language::Polish:
        return polish;
    case Language::Russian:
        return russian;
    case Language::Greek:
        return greek;
    case Language::ChineseSimplified:
        return chineseSimplified;
    case Language::ChineseTraditional:
        return chineseTraditional;
    case Language::Spanish:
        return spanish;
    case Language::Swedish:
        return swedish;
    case Language::Hungarian:
        return hungarian;
    case Language::Turkish:
        return turkish;
    case Language::Lithuanian:
        return lithuanian;
    case Language::Ascii:
        break;
    }
    return ascii;
}

} // namespace

// A code page does not settle the language: German, French, Spanish and Swedish all share 1252,
// and Czech, Polish and Hungarian share 1250. Each row names a language whose texts can be written
// in the charset at its end.
const std::vector<CorpusLanguage>& CorpusLanguages() {
    static const std::vector<CorpusLanguage> languages{
        {Language::Korean, "Korean", "ko", "949", "windows-949"},
        {Language::Japanese, "Japanese", "ja", "932", "windows-932"},
        {Language::German, "German", "de", "1252", "windows-1252"},
        {Language::French, "French", "fr", "1252", "windows-1252"},
        {Language::Czech, "Czech", "cs", "1250", "windows-1250"},
        {Language::Polish, "Polish", "pl", "1250", "windows-1250"},
        {Language::Russian, "Russian", "ru", "1251", "windows-1251"},
        {Language::Greek, "Greek", "el", "1253", "windows-1253"},
        {Language::ChineseSimplified, "Chinese (Simplified)", "zh", "936", "windows-936"},
        {Language::ChineseTraditional, "Chinese (Traditional)", "zh-TW", "950", "windows-950"},
        {Language::Spanish, "Spanish", "es", "1252", "windows-1252"},
        {Language::Swedish, "Swedish", "sv", "1252", "windows-1252"},
        {Language::Hungarian, "Hungarian", "hu", "1250", "windows-1250"},
    };
    return languages;
}

// Languages come back here in further charsets, Russian even twice, so the display name carries
// the charset in brackets to keep the rows apart. The texts are those of the same Language value
// in either list.
const std::vector<CorpusLanguage>& UnnamedCorpusLanguages() {
    static const std::vector<CorpusLanguage> languages{
        {Language::Turkish, "Turkish (CP1254)", "tr", "1254", "windows-1254"},
        {Language::Lithuanian, "Lithuanian (CP1257)", "lt", "1257", "windows-1257"},
        {Language::Russian, "Russian (KOI8-R)", "ru", "", "KOI8-R"},
        {Language::Russian, "Russian (CP866)", "ru", "866", "IBM866"},
        {Language::Japanese, "Japanese (EUC-JP)", "ja", "", "EUC-JP"},
        {Language::Greek, "Greek (ISO-8859-7)", "el", "", "ISO-8859-7"},
        {Language::Polish, "Polish (ISO-8859-2)", "pl", "", "ISO-8859-2"},
        {Language::Czech, "Czech (ISO-8859-2)", "cs", "", "ISO-8859-2"},
        {Language::German, "German (CP850)", "de", "850", "IBM850"},
    };
    return languages;
}

// Each list mixes languages that share one code page, so no single language's letter habits fit
// all of it. Plain ASCII names such as Nitra, Girona or Utena stand in between, which means that
// some lines carry no evidence of the charset.
const std::vector<PlaceList>& PlaceLists() {
    static const std::vector<PlaceList> lists{
        {"Western Europe",
         "1252",
         "windows-1252",
         {"Müller-Straße 7",
          "Café de Flore",
          "Ærøskøbing Havn",
          "São Paulo Sé",
          "Genève Cornavin",
          "Città di Castello",
          "Köln Hauptbahnhof",
          "Málaga Centro",
          "Besançon Viotte",
          "Tromsø Havn",
          "Zürich Hauptbahnhof",
          "Forlì Stazione",
          "Saint-Étienne Châteaucreux",
          "Göteborg Centralstation",
          "Île d'Oléron",
          "A Coruña",
          "Düsseldorf Altstadt",
          "Cáceres Plaza Mayor",
          "Ålesund Sentrum",
          "Sète Port",
          "Lübeck Holstentor",
          "Évora Sé",
          "Nîmes Arènes",
          "Logroño",
          "Århus Ø",
          "Cefalù",
          "Brügge Markt",
          "Guimarães Castelo",
          "Linköping",
          "Reykjavík Höfn"}},
        {"Nordic",
         "1252",
         "windows-1252",
         {"Tromsø Havn", "Ærøskøbing",       "Göteborg C",
          "Ålesund",     "Reykjavík",        "Þingvellir",
          "Jyväskylä",   "Hämeenlinna",      "Malmö Hyllie",
          "Århus Ø",     "Øresund",          "Akureyri Höfn",
          "Umeå Östra",  "Bodø Stasjon",     "Seinäjoki",
          "Ísafjörður",  "Sønderborg",       "Västerås",
          "Tórshavn",    "Kristiansand Sør", "Luleå",
          "Næstved",     "Örebro Södra",     "Kópavogur",
          "Mariehamn",   "Esbjerg Havn",     "Lillehammer Skysstasjon",
          "Halmstad",    "Oulu Tulli",       "Hønefoss"}},
        {"Iberian",
         "1252",
         "windows-1252",
         {"São Paulo Sé",
          "Coimbra Sé Velha",
          "Málaga Centro",
          "A Coruña",
          "Logroño",
          "Cáceres",
          "Évora",
          "Guimarães",
          "Lleida Pirineus",
          "Girona",
          "Ponta Delgada, Açores",
          "Córdoba Mezquita",
          "Peñíscola",
          "Viseu Rossio",
          "Cádiz Muralla",
          "Santarém",
          "León Catedral",
          "Braga Sé",
          "Jaén",
          "Vila Nova de Gaia",
          "Almería Puerto",
          "Óbidos",
          "Ourense As Burgas",
          "Setúbal",
          "Alcalá de Henares",
          "Portimão",
          "Ávila Muralla",
          "Tavira Ponte",
          "Castelló de la Plana",
          "Bragança"}},
        {"Central Europe",
         "1250",
         "windows-1250",
         {"Praha hlavní nádraží",
          "Brno Židenice",
          "Ostrava Svinov",
          "Plzeň",
          "České Budějovice",
          "Bratislava hlavná stanica",
          "Košice",
          "Žilina",
          "Banská Bystrica",
          "Nitra",
          "Győr",
          "Pécs",
          "Székesfehérvár",
          "Debrecen",
          "Kecskemét",
          "Ljubljana",
          "Maribor",
          "Celje",
          "Zagreb Glavni kolodvor",
          "Osijek",
          "Čakovec",
          "Hradec Králové",
          "Třebíč",
          "Prešov",
          "Nyíregyháza",
          "Kranj",
          "Šibenik",
          "Ústí nad Labem",
          "Trenčín",
          "Sopron"}},
        {"Baltic", "1257", "windows-1257", {"Rīga Centrālā", "Vilnius",    "Tallinn Balti jaam",
                                            "Tartu Ülikool", "Pärnu",      "Kaunas",
                                            "Klaipėda",      "Liepāja",    "Šiauliai",
                                            "Jūrmala",       "Daugavpils", "Panevėžys",
                                            "Narva",         "Jēkabpils",  "Viljandi",
                                            "Marijampolė",   "Cēsis",      "Kuressaare",
                                            "Rēzekne",       "Utena",      "Valga",
                                            "Alytus",        "Ventspils",  "Rakvere",
                                            "Telšiai",       "Jõhvi",      "Kėdainiai",
                                            "Sigulda",       "Võru",       "Mažeikiai"}},
    };
    return lists;
}

std::string PlaceTableUtf8(const PlaceList& list, int lines) {
    std::string table = "ID\tNAME\tEAST\tNORTH\r\n";
    for (int i = 0; i < lines; ++i) {
        // snprintf cuts rather than overruns, but a cut would lose the line break and join two
        // lines, so the buffer must stay larger than both numbers together. The decimal sign
        // follows the C locale, which has to be one that writes a point.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "\t%.4f\t%.4f\r\n", 5.0 + 0.37 * i, 45.0 + 0.21 * i);
        table += std::to_string(i + 1) + "\t";
        table += list.names[static_cast<std::size_t>(i) % list.names.size()];
        table += numbers;
    }
    return table;
}

namespace {

// Picks the texts of line i.
struct Picker {
    virtual ~Picker() = default;
    // Returns an index below count, which must not be 0. Column 0 asks for a name, 1 for an
    // address and 2 for a remark.
    virtual std::size_t Pick(int line, int column, std::size_t count) = 0;
};

// The result depends on the arguments alone, so a table of more lines begins with the very lines
// of a shorter one.
struct InOrder : Picker {
    std::size_t Pick(int line, int column, std::size_t count) override {
        const auto n = static_cast<std::size_t>(line);
        switch (column) {
        case 0:
            return n % count;
        case 1:
            return (n * 7 + n / 20) % count;
        default:
            return (n * 3 + n / 7) % count;
        }
    }
};

// Line and column are ignored, so the choice depends on how many draws came before. Adding a call
// to Pick in Table, or changing their order, changes every table made from a given seed.
struct AtRandom : Picker {
    explicit AtRandom(unsigned seed) : random(seed) {}
    // The C++ standard fixes the numbers std::mt19937 gives for a seed but not those of its
    // distributions. Taking the remainder keeps a seed's table the same with every standard
    // library.
    std::size_t Pick(int, int, std::size_t count) override { return random() % count; }
    std::mt19937 random;
};

// The line end also follows the header and the last line, so the table always ends with one. The
// picker is taken by reference because drawing from it may change its state.
std::string Table(Language language, int lines, std::string_view lineEnd, Shape shape,
                  Picker& picker) {
    const Texts& texts = TextsOf(language);
    std::string table = "NAME\tADDRESS\tEAST\tNORTH\tDEPTH\tREMARK";
    table += lineEnd;
    // The multipliers share no factor with their moduli, so each column runs through all its
    // values before repeating. East starts at offsets .000, .919, .838, north at .000, .729, .458,
    // and depth at 0.50, 4.20, 7.90, staying at or below 120.40. With a 32-bit int, i * 104729
    // fits up to i = 20505, which limits lines to 20506.
    for (int i = 0; i < lines; ++i) {
        // The text put in here starts and ends with a TAB, so it supplies the breaks on both sides
        // of the three numbers. The buffer must hold all of it, or the remark would slide into
        // another column.
        char numbers[96];
        // Spread over about a degree around the country's middle.
        std::snprintf(numbers, sizeof numbers, "\t%.6f\t%.6f\t%.2f\t",
                      texts.east + static_cast<double>((i * 7919) % 1000) / 1000.0,
                      texts.north + static_cast<double>((i * 104729) % 1000) / 1000.0,
                      0.5 + static_cast<double>((i * 37) % 1200) / 10.0);
        // Name, address and remark are drawn in separate statements, which fixes the order of the
        // draws. Inside one expression the compiler could choose the order, and a seed would no
        // longer stand for one table.
        table += texts.names[picker.Pick(i, 0, texts.names.size())];
        table += '\t';
        if (shape == Shape::Full) {
            table += texts.addresses[picker.Pick(i, 1, texts.addresses.size())];
        } else {
            // Always three digits, A-100, A-113, A-126 and so on up to A-999, with 900 different
            // codes before one repeats. Outside Full the name is thus the only column that can
            // hold anything but ASCII. No draw is made here, so one seed gives different names for
            // different shapes.
            table += "A-" + std::to_string(100 + (i * 13) % 900);
        }
        table += numbers;
        if (shape == Shape::Full) {
            table += texts.remarks[picker.Pick(i, 2, texts.remarks.size())];
        } else {
            table += (i % 3 == 0) ? "CHK" : "OK";
        }
        table += lineEnd;
    }
    return table;
}

} // namespace

// Takes no seed: the table is fixed by the arguments, so expected results can be written down
// beside it. The caller chooses the line end, unlike in the shuffled form, which always uses CR
// LF.
std::string PointTableUtf8(Language language, int lines, std::string_view lineEnd, Shape shape) {
    InOrder picker;
    return Table(language, lines, lineEnd, shape, picker);
}

std::string ShuffledPointTableUtf8(Language language, int lines, unsigned seed, Shape shape) {
    // A new generator for each call, so a seed gives the same table however many were made before
    // it.
    AtRandom picker(seed);
    return Table(language, lines, "\r\n", shape, picker);
}

namespace {

// Writes the lowest bytes of the unit, at most four; anything above them is dropped. For D55C in
// two bytes the shifts are 0 and 8 when little, giving 5C D5, and 8 and 0 otherwise, giving D5 5C.
void PutUnit(std::string& out, std::uint32_t unit, int bytes, bool little) {
    for (int k = 0; k < bytes; ++k) {
        const int shift = 8 * (little ? k : bytes - 1 - k);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

// What each character of an embedded table is written as: its single byte,
// else its pair (Windows writes the IBM extension of 932, FA-FC, rather
// than the NEC-selected copy of it, ED-EE).
const std::map<char32_t, std::string>& Encoder(const charsets::CodePageTable& table) {
    // The mutex covers finding and filling. A filled encoder is not changed again, so callers may
    // read the returned reference without the lock. It also stays valid when other code pages are
    // added, because std::map does not move its elements.
    static std::mutex mutex;
    static std::map<int, std::map<char32_t, std::string>> encoders;
    const std::lock_guard lock(mutex);
    // Adds an empty map for a code page not seen before, and added tells whether this call has to
    // fill it. The number is the only key, so two tables with the same codePage would share one
    // encoder.
    auto [found, added] = encoders.try_emplace(table.codePage);
    std::map<char32_t, std::string>& encoder = found->second;
    if (!added) {
        return encoder;
    }
    // Single bytes go in first and try_emplace keeps what is there. A character with both a single
    // byte and a pair is therefore written as the single byte, and of two single bytes the lower
    // one wins.
    for (int b = 0; b < 256; ++b) {
        if (table.bytes[b] == charsets::ByteKind::Single) {
            encoder.try_emplace(table.characters[b], 1, static_cast<char>(b));
        }
    }
    // The doubleByte test in the condition skips the loop altogether for single-byte pages. Trails
    // start at 0 because a second byte may lie in the ASCII range: 表 is 95 5C in 932.
    for (int lead = 0x80; lead < 256 && table.doubleByte; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const auto l = static_cast<unsigned char>(lead);
            const auto t = static_cast<unsigned char>(trail);
            // The lead's kind is tested first, so PairValid is asked only about bytes that can
            // begin a pair.
            if (table.bytes[lead] != charsets::ByteKind::Lead || !table.PairValid(l, t)) {
                continue;
            }
            // The braces matter: they make a string of these two characters, while parentheses
            // would select the constructor taking a count and a character.
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            auto [at, fresh] = encoder.try_emplace(table.PairCharacter(l, t), pair);
            // Leads rise, so the ED or EE copy is stored before the one from FA on replaces it: 纊
            // goes in as ED 40 and ends as FA 5C. Other doubles keep their first pair, so Ⅰ stays
            // 87 54 although FA 4A means the same. The casts are needed because a signed char
            // holding ED would compare as negative.
            if (!fresh && table.codePage == 932 && lead >= 0xFA &&
                (static_cast<unsigned char>(at->second[0]) == 0xED ||
                 static_cast<unsigned char>(at->second[0]) == 0xEE)) {
                at->second = pair;
            }
        }
    }
    return encoder;
}

} // namespace

std::string EncodeFromUtf8(std::string_view utf8, const char* icuName) {
    const std::optional<Charset> charset = CharsetByName(icuName);
    // A name the engine does not know goes to the system too, not only a charset marked so. The
    // empty case must be tested first, since the second test looks into the value.
    if (!charset || charset->decoding == Decoding::System) {
        return EncodeWithSystem(utf8, icuName);
    }
    std::string out;
    // May be null. That matters only in the default branch, as the Unicode forms are computed
    // without a table.
    const charsets::CodePageTable* table = charsets::TableOf(*charset);
    // Works on code points, not bytes. No byte order mark is added for the UTF-16 and UTF-32
    // forms, so a test that wants one must put U+FEFF at the start of the text.
    for (char32_t c : CodePoints(utf8)) {
        switch (charset->decoding) {
        case Decoding::Utf8:
            // The input already is the answer, so the first character copies all of it and ends
            // the function. Empty text never gets here and comes back empty from the end.
            out.append(utf8);
            return out;
        case Decoding::Utf16LE:
        case Decoding::Utf16BE: {
            const bool little = charset->decoding == Decoding::Utf16LE;
            // Characters above FFFF need two units. For U+1F600 the remainder is F600: its upper
            // ten bits, 3D, give D83D and its lower ten, 200, give DE00. The high unit comes first
            // in both byte orders; only the bytes within a unit are swapped.
            if (c >= 0x10000) {
                PutUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, little);
                PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, little);
            } else {
                PutUnit(out, c, 2, little);
            }
            break;
        }
        case Decoding::Utf32LE:
        case Decoding::Utf32BE:
            PutUnit(out, c, 4, charset->decoding == Decoding::Utf32LE);
            break;
        default: {
            // A charset that is none of the Unicode forms and has no table cannot be written here,
            // which shows as an empty result.
            if (table == nullptr) {
                return {};
            }
            const std::map<char32_t, std::string>& encoder = Encoder(*table);
            const auto found = encoder.find(c);
            // One character the code page lacks, such as ł in windows-1252, discards everything
            // written so far. Nothing is replaced by a question mark, so a test sees an empty
            // string rather than text that was quietly changed.
            if (found == encoder.end()) {
                return {};
            }
            out += found->second;
        }
        }
    }
    return out;
}

// The macro has to come from the build and name the fixture directory. The slash is added here, so
// neither it nor the name needs one.
std::string CharsetFixturePath(const std::string& name) {
    return std::string(VARNOKE_CHARSET_FIXTURES) + "/" + name;
}

std::string CharsetFixture(const std::string& name) {
    return ReadFile(CharsetFixturePath(name));
}

} // namespace varnoke::test
