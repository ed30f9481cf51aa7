<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>SortenaCli</name>
    <message>
        <source>Unknown option: %1</source>
        <translation>不明なオプションです: %1</translation>
    </message>
    <message>
        <source>%1 needs a value.</source>
        <translation>%1 には値を指定してください。</translation>
    </message>
    <message>
        <source>%1 takes no value.</source>
        <translation>%1 は値を取りません。</translation>
    </message>
    <message>
        <source>The options cannot be read: %1</source>
        <translation>オプションを解釈できません: %1</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>余分な引数があります: %1</translation>
    </message>
    <message>
        <source>The count must be a whole number from %1 to %2: %3</source>
        <translation>出力件数は %1 から %2 までの数で指定してください: %3</translation>
    </message>
    <message>
        <source>A length must be a whole number from %1 to %2: %3</source>
        <translation>長さは %1 から %2 までの数で指定してください: %3</translation>
    </message>
    <message>
        <source>Give the length range as MIN-MAX: %1</source>
        <translation>長さの範囲は MIN-MAX の形で指定してください: %1</translation>
    </message>
    <message>
        <source>The smaller bound of the length range comes first: %1</source>
        <translation>長さの範囲は小さいほうの値から指定してください: %1</translation>
    </message>
    <message>
        <source>Choose at least one of l u d s for the characters.</source>
        <translation>使う文字を l u d s から 1 つ以上指定してください。</translation>
    </message>
    <message>
        <source>Choose the characters with l u d s: %1</source>
        <translation>使う文字は l u d s で指定してください: %1</translation>
    </message>
    <message>
        <source>The settings in %1 choose no characters for the passwords; choose them with -c (for example -c luds).</source>
        <translation>%1 の設定ではパスワードに使う文字が選択されていません。-c で指定してください（-c luds など）。</translation>
    </message>
    <message>
        <source>No character is left for the passwords; check the characters to leave out (-x, -s).</source>
        <translation>パスワードに使える文字がありません。パスワードに含めない文字（-x、-s）を見直してください。</translation>
    </message>
    <message>
        <source>Run sortena-cli --help for how to use it.</source>
        <translation>使い方は sortena-cli --help で表示されます。</translation>
    </message>
    <message>
        <source>Windows does not keep a file name that ends with a dot or a space</source>
        <translation>Windows ではファイル名の末尾にピリオドや空白を使えません</translation>
    </message>
    <message>
        <source>CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 are the names of devices on Windows, with or without an extension, not of files</source>
        <translation>CON、PRN、AUX、NUL、COM1～COM9、LPT1～LPT9 は、拡張子の有無にかかわらず Windows の装置名で、ファイル名には使えません</translation>
    </message>
    <message>
        <source>a colon in a file name names a stream of another file on Windows</source>
        <translation>Windows ではファイル名のコロン (:) は別のファイルのストリームを指します</translation>
    </message>
    <message>
        <source>Windows allows none of &lt; &gt; &quot; | ? * and no control character in a file name</source>
        <translation>Windows ではファイル名に &lt; &gt; &quot; | ? * と制御文字を使えません</translation>
    </message>
    <message>
        <source>The passwords could not be saved to %1: %2</source>
        <translation>出力結果の保存に失敗しました: %1: %2</translation>
    </message>
    <message>
        <source>The old content of %1 could not be put back; the file may be damaged.</source>
        <translation>%1 を元の内容に戻せませんでした。ファイルが壊れている可能性があります。</translation>
    </message>
    <message>
        <source>Standard output cannot be written: %1</source>
        <translation>標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>The settings file cannot be read: %1</source>
        <translation>設定ファイルを読めません: %1</translation>
    </message>
    <message>
        <source>Warning: %1 cannot be read; the defaults are used.</source>
        <translation>警告: %1 を読めません。既定値を使います。</translation>
    </message>
    <message>
        <source>lowercase letters</source>
        <translation>英小文字</translation>
    </message>
    <message>
        <source>uppercase letters</source>
        <translation>英大文字</translation>
    </message>
    <message>
        <source>digits</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>symbols</source>
        <translation>記号</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 ビット</translation>
    </message>
    <message>
        <source>--entropy makes no passwords: leave out --%1.</source>
        <translation>--entropy はパスワードを作りません。--%1 を外してください。</translation>
    </message>
    <message>
        <source>--bom goes with --format csv or tsv.</source>
        <translation>--bom は --format csv か tsv と一緒に指定してください。</translation>
    </message>
    <message>
        <source>Every one of the %1 is left out, so no password can hold one as --every-class asks; check -x and -s.</source>
        <translation>%1がすべて除かれているため、--every-class のとおりに含めることができません。-x と -s を見直してください。</translation>
    </message>
    <message>
        <source>Line %1 of %2 is not UTF-8 text.</source>
        <translation>%2 の %1 行目は UTF-8 のテキストではありません。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds a control character.</source>
        <translation>%2 の %1 行目に制御文字があります。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds a tab, which a TSV field cannot hold.</source>
        <translation>%2 の %1 行目にタブがあります。TSV の項目にはタブを含められません。</translation>
    </message>
    <message>
        <source>%1 holds no names.</source>
        <translation>%1 に名前がありません。</translation>
    </message>
    <message>
        <source>%1 holds more than %2 names.</source>
        <translation>%1 の名前が %2 件を超えています。</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>標準入力</translation>
    </message>
    <message>
        <source>The names cannot be read from standard input: %1</source>
        <translation>標準入力から名前を読めません: %1</translation>
    </message>
    <message>
        <source>-n %1 does not match the %2 names in %3.</source>
        <translation>-n %1 は %3 の名前の数（%2 件）と合いません。</translation>
    </message>
    <message>
        <source>A worksheet holds %1 rows beside its header row: --format xlsx cannot hold %2 passwords.</source>
        <translation>ワークシートに入るのは見出し行のほかに %1 行です。--format xlsx には %2 件のパスワードは入りません。</translation>
    </message>
    <message>
        <source>The format is one of lines, csv, tsv, json and xlsx: %1</source>
        <translation>形式は lines、csv、tsv、json、xlsx のどれかで指定してください: %1</translation>
    </message>
    <message>
        <source>--names pairs names with passwords in a table: give --format csv, tsv, json or xlsx.</source>
        <translation>--names は名前とパスワードを表にします。--format csv、tsv、json、xlsx のどれかを指定してください。</translation>
    </message>
    <message>
        <source>--format xlsx makes a workbook, which is no text for standard output: save it with -o FILE.</source>
        <translation>--format xlsx はブックを作ります。テキストではないので標準出力には出せません。-o FILE で保存してください。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds %3, which makes a list show something other than it holds.</source>
        <translation>%2 の %1 行目に %3 があります。一覧が中身と違って見えてしまう文字です。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds %3, which is not a character of text.</source>
        <translation>%2 の %1 行目に %3 があります。テキストの文字ではありません。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds nothing visible, only spaces or invisible characters.</source>
        <translation>%2 の %1 行目には見える文字がありません（空白か見えない文字だけです）。</translation>
    </message>
    <message>
        <source>Line %1 of %2 starts as a spreadsheet formula does (=, +, -, @, in full width too, or a tab): use --format xlsx or --format json, where no spreadsheet evaluates it.</source>
        <translation>%2 の %1 行目は表計算ソフトの数式と同じく始まっています（=、+、-、@、その全角、またはタブ）。表計算ソフトが数式として扱わない --format xlsx か --format json を使ってください。</translation>
    </message>
    <message>
        <source>Line %1 of %2 is longer than %3 UTF-16 units, the most a spreadsheet cell holds.</source>
        <translation>%2 の %1 行目が長すぎます。表計算ソフトのセルに入るのは UTF-16 で %3 単位までです。</translation>
    </message>
    <message>
        <source>%1 holds more names than the %2 rows that a worksheet holds beside its header row.</source>
        <translation>%1 の名前は、ワークシートに見出し行のほかに入る %2 行より多くなっています。</translation>
    </message>
    <message>
        <source>%1 is a folder: the names are read from a file, or - for standard input.</source>
        <translation>%1 はフォルダーです。名前はファイルから読みます。標準入力なら - を指定してください。</translation>
    </message>
    <message>
        <source>The names cannot be read from %1: %2</source>
        <translation>%1 から名前を読めません: %2</translation>
    </message>
    <message>
        <source>Usage: sortena-cli [OPTION]...
Makes Sortena&apos;s passwords, one a line or as a table with account names,
on standard output or into a file.
The defaults are the settings that the Sortena window stores, read from
  %1
(sortena.ini beside the program; in your own folder where a package
installed it or its folder may not be written); without them, every
character class, 8 characters and 50 passwords. The options take
precedence over them.</source>
        <translation>使い方: sortena-cli [オプション]...
ソルテナのパスワードを作り、1 行に 1 つずつ、またはアカウント名と組にした表にして、
標準出力かファイルに出力します。
既定値は、ソルテナのウィンドウが保存する設定で、次のファイルから読みます。
  %1
（ふだんはこのプログラムと同じフォルダーの sortena.ini。パッケージでインストール
されたときや、そのフォルダーに書き込めないときは、あなた自身のフォルダーのもの）
設定がなければ、すべての文字の種類、8 文字、50 件です。オプションはその設定より
優先されます。</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>オプション:</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 a failed write, 2 a usage error.
Manual: man sortena-cli</source>
        <translation>終了ステータス: 0 成功、1 書き込みの失敗、2 指定の誤り
マニュアル: man sortena-cli</translation>
    </message>
    <message>
        <source>how many passwords (1 to 10000000)</source>
        <translation>出力件数（1 から 10000000 まで）</translation>
    </message>
    <message>
        <source>a fixed length (8 to 128 characters)</source>
        <translation>固定の長さ（8 から 128 文字まで）</translation>
    </message>
    <message>
        <source>lengths from MIN to MAX, both included
(8 to 128 characters)</source>
        <translation>MIN から MAX までの長さ（両端を含む。8 から 128 文字まで）</translation>
    </message>
    <message>
        <source>the characters to use: l lowercase, u uppercase,
d digits, s symbols (for example -c lud)</source>
        <translation>使う文字: l 英小文字、u 英大文字、d 数字、s 記号
（例: -c lud）</translation>
    </message>
    <message>
        <source>characters never to use (repeated: added up)</source>
        <translation>パスワードに含めない文字（繰り返すと追加）</translation>
    </message>
    <message>
        <source>leave out the look-alikes too (l i I O 0 1 ; : &quot; &apos;)</source>
        <translation>似通った文字（l i I O 0 1 ; : &quot; &apos;）も含めない</translation>
    </message>
    <message>
        <source>save into FILE as the window saves (CR LF lines,
readable by you alone, replaced once complete);
- is standard output, a device is written to</source>
        <translation>FILE に保存する（ウィンドウの保存と同じく各行 CR LF、
本人だけが読めるファイル。書き終えてから置き換える）。
- は標準出力。デバイスにはそのまま書き込む</translation>
    </message>
    <message>
        <source>end standard output&apos;s lines with CR LF too</source>
        <translation>標準出力でも各行を CR LF で終える</translation>
    </message>
    <message>
        <source>every chosen kind of character at least once in
each password</source>
        <translation>選んだ文字の種類をどのパスワードにも 1 文字以上含める</translation>
    </message>
    <message>
        <source>show how strong one password is with these
settings, in bits, and make no passwords</source>
        <translation>この設定のパスワード 1 つの強さをビットで表示する
（パスワードは作らない）</translation>
    </message>
    <message>
        <source>lines (one password a line), csv, tsv, json, or
xlsx (a workbook whose cells are all text; with -o)</source>
        <translation>lines（1 行に 1 つ）、csv、tsv、json、または xlsx（セルが
すべて文字列のブック。-o と一緒に）</translation>
    </message>
    <message>
        <source>account names, one a line (UTF-8; - is standard
input): a password for each, beside its name</source>
        <translation>1 行に 1 つのアカウント名（UTF-8。- は標準入力）。
名前ごとにパスワードを 1 つ作り、名前と並べる</translation>
    </message>
    <message>
        <source>start a CSV or TSV with UTF-8&apos;s byte-order mark
(always on Windows, where spreadsheets need it)</source>
        <translation>CSV・TSV の先頭に UTF-8 のバイト順マークを付ける
（表計算ソフトが必要とする Windows では常に付ける）</translation>
    </message>
    <message>
        <source>read the defaults from this settings file</source>
        <translation>既定値をこの設定ファイルから読む</translation>
    </message>
    <message>
        <source>show this help</source>
        <translation>この説明を表示する</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>バージョンを表示する</translation>
    </message>
    <message>
        <source>%1 and %2 cannot be given together.</source>
        <translation>%1 と %2 は一緒には指定できません。</translation>
    </message>
    <message>
        <source>--%1 goes with -w N, which makes passphrases.</source>
        <translation>--%1 はパスフレーズを作る -w N と一緒に指定してください。</translation>
    </message>
    <message>
        <source>Standard input gives one list: --names and --wordlist cannot both read it.</source>
        <translation>標準入力から読めるのは 1 つの一覧だけです。--names と --wordlist の両方には指定できません。</translation>
    </message>
    <message>
        <source>The number of words must be a whole number from %1 to %2: %3</source>
        <translation>単語の数は %1 から %2 までの数で指定してください: %3</translation>
    </message>
    <message>
        <source>The separator is at most %1 printable characters: %2</source>
        <translation>区切りは表示できる文字 %1 文字までで指定してください: %2</translation>
    </message>
    <message>
        <source>The word case is one of lower, upper and title: %1</source>
        <translation>単語の大文字・小文字は lower、upper、title のどれかで指定してください: %1</translation>
    </message>
    <message>
        <source>passphrases of N words (3 to 20) in place of
passwords, from the EFF&apos;s large word list</source>
        <translation>パスワードの代わりに、EFF の大きな単語リストから
単語 N 個（3 から 20 まで）のパスフレーズを作る</translation>
    </message>
    <message>
        <source>what goes between a passphrase&apos;s words (- by
default; empty, a space or up to 4 characters)</source>
        <translation>パスフレーズの単語の区切り（既定は -。
空、空白、4 文字までの文字列も可）</translation>
    </message>
    <message>
        <source>lower (the default), upper or title: how the
words are written</source>
        <translation>単語の書き方: lower（小文字、既定）、
upper（大文字）、title（先頭だけ大文字）</translation>
    </message>
    <message>
        <source>draw the words from FILE, one a line, bare or
after dice numbers and a tab (UTF-8; - is
standard input)</source>
        <translation>単語を FILE から選ぶ。1 行に 1 語、そのままか
ダイスの目とタブの後に（UTF-8。- は標準入力）</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds %3, a formatting character, which shows nothing where the word is read.</source>
        <translation>%2 の %1 行目に書式制御文字 %3 があります。単語を読むときに何も表示されません。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds a space: a word list has one word a line.</source>
        <translation>%2 の %1 行目に空白があります。単語リストは 1 行に 1 語です。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds dice numbers and no word.</source>
        <translation>%2 の %1 行目にはダイスの目だけで単語がありません。</translation>
    </message>
    <message>
        <source>Line %1 of %2 is longer than a word of %3 UTF-16 units, the longest a word list holds.</source>
        <translation>%2 の %1 行目は、単語リストの単語の上限 %3 UTF-16 単位より長くなっています。</translation>
    </message>
    <message>
        <source>Line %1 of %2 holds the separator &quot;%3&quot;, which would blur where its word ends in a passphrase.</source>
        <translation>%2 の %1 行目に区切り「%3」があります。パスフレーズでこの単語の終わりがわからなくなります。</translation>
    </message>
    <message>
        <source>Line %1 of %2 repeats the word of line %3 (in the word case asked for): a word twice in a list is drawn twice as often.</source>
        <translation>%2 の %1 行目は %3 行目と同じ単語です（指定した大文字・小文字で比べて）。2 回ある単語は 2 倍選ばれやすくなります。</translation>
    </message>
    <message>
        <source>%1 holds fewer than 2 words: a passphrase is drawn from more.</source>
        <translation>%1 の単語が 2 つより少なくなっています。パスフレーズには 2 つ以上の単語が必要です。</translation>
    </message>
    <message>
        <source>%1 holds more than %2 words, the most a word list holds.</source>
        <translation>%1 の単語が、単語リストの上限の %2 語を超えています。</translation>
    </message>
    <message>
        <source>The word list cannot be read from standard input: %1</source>
        <translation>標準入力から単語リストを読めません: %1</translation>
    </message>
    <message>
        <source>%1 is a folder: the word list is read from a file, or - for standard input.</source>
        <translation>%1 はフォルダーです。単語リストはファイルから読みます。標準入力なら - を指定してください。</translation>
    </message>
    <message>
        <source>The word list cannot be read from %1: %2</source>
        <translation>%1 から単語リストを読めません: %2</translation>
    </message>
    <message>
        <source>--at-least asks for %1, which the passwords are not made of; choose them with -c (add %2).</source>
        <translation>--at-least は%1を求めていますが、パスワードに使う文字に含まれていません。-c で選んでください（%2 を追加）。</translation>
    </message>
    <message>
        <source>Every one of the %1 is left out, so no password can hold them as --at-least asks; check -x and -s.</source>
        <translation>%1がすべて除かれているため、--at-least のとおりに含めることができません。-x と -s を見直してください。</translation>
    </message>
    <message>
        <source>--at-least asks for %1 characters, more than the shortest password&apos;s %2.</source>
        <translation>--at-least が求める %1 文字は、最も短いパスワードの %2 文字より多くなっています。</translation>
    </message>
    <message>
        <source>Give --at-least as class letters of l u d s, each with a count, apart by commas (for example d2,s1): %1</source>
        <translation>--at-least は、l u d s の種類の文字に数を付けてコンマで区切って指定してください（例: d2,s1）: %1</translation>
    </message>
    <message>
        <source>--at-least names the %1 twice: %2</source>
        <translation>--at-least で%1が 2 回指定されています: %2</translation>
    </message>
    <message>
        <source>at least so many characters of these classes in
each password: class letters, each with a count,
apart by commas (for example d2,s1)</source>
        <translation>指定した種類の文字をどのパスワードにも指定した数以上
含める: 種類の文字に数を付けてコンマで区切る
（例: d2,s1）</translation>
    </message>
    <message>
        <source>These settings make %1 different passphrases: --unique cannot give %2.</source>
        <translation>この設定で作れる異なるパスフレーズは %1 個なので、--unique では %2 個は作れません。</translation>
    </message>
    <message>
        <source>These settings make %1 different passwords: --unique cannot give %2.</source>
        <translation>この設定で作れる異なるパスワードは %1 個なので、--unique では %2 個は作れません。</translation>
    </message>
    <message>
        <source>These settings make %1 different passphrases, too few to draw %2 without a repeat in reasonable time: --unique gives at most %3 with them.</source>
        <translation>この設定で作れる異なるパスフレーズは %1 個で、重複なしに %2 個を選ぶには時間がかかりすぎます。この設定で --unique が作れるのは %3 個までです。</translation>
    </message>
    <message>
        <source>These settings make %1 different passwords, too few to draw %2 without a repeat in reasonable time: --unique gives at most %3 with them.</source>
        <translation>この設定で作れる異なるパスワードは %1 個で、重複なしに %2 個を選ぶには時間がかかりすぎます。この設定で --unique が作れるのは %3 個までです。</translation>
    </message>
    <message>
        <source>no password (or passphrase) twice in the list</source>
        <translation>同じパスワード（またはパスフレーズ）を一覧に二度含めない</translation>
    </message>
    <message>
        <source>The built-in word &quot;%1&quot; holds the separator &quot;%2&quot;, which would blur where a word ends; choose another with --separator.</source>
        <translation>組み込みの単語「%1」は区切り「%2」を含むため、単語の区切りがわからなくなります。--separator で別の区切りを選んでください。</translation>
    </message>
</context>
</TS>
