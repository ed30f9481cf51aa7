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
        <source>Usage: sortena-cli [OPTION]...
Makes Sortena&apos;s passwords, one a line, on standard output or into a file.
The defaults are the settings in sortena.ini beside this program (those the
Sortena window stores); without that file, every character class, 8
characters and 50 passwords. The options take precedence over them.

Options:
  -n, --count N          how many passwords (1 to 10000000)
  -l, --length N         a fixed length (8 to 128 characters)
  -r, --range MIN-MAX    lengths from MIN to MAX, both included
                         (8 to 128 characters)
  -c, --classes SET      the characters to use: l lowercase, u uppercase,
                         d digits, s symbols (for example -c lud)
  -x, --exclude CHARS    characters never to use (repeated: added up)
  -s, --no-similar       leave out the look-alikes too (l i I O 0 1 ; : &quot; &apos;)
  -o, --output FILE      save into FILE as the window saves (CR LF lines,
                         readable by you alone, replaced once complete);
                         - is standard output, a device is written to
      --crlf             end standard output&apos;s lines with CR LF too
      --settings FILE    read the defaults from this settings file
  -h, --help             show this help
      --version          show the version

Exit status: 0 success, 1 a failed write, 2 a usage error.
Manual: man sortena-cli
</source>
        <translation>使い方: sortena-cli [オプション]...
ソルテナのパスワードを作り、1 行に 1 つずつ標準出力かファイルに出力します。
既定値は、このプログラムと同じフォルダーの sortena.ini（ソルテナのウィンドウが
保存する設定）です。そのファイルがなければ、すべての文字の種類、8 文字、
50 件です。オプションはその設定より優先されます。

オプション:
  -n, --count N          出力件数（1 から 10000000 まで）
  -l, --length N         固定の長さ（8 から 128 文字まで）
  -r, --range MIN-MAX    MIN から MAX までの長さ（両端を含む。8 から 128 文字まで）
  -c, --classes SET      使う文字: l 英小文字、u 英大文字、d 数字、s 記号
                         （例: -c lud）
  -x, --exclude CHARS    パスワードに含めない文字（繰り返すと追加）
  -s, --no-similar       似通った文字（l i I O 0 1 ; : &quot; &apos;）も含めない
  -o, --output FILE      FILE に保存する（ウィンドウの保存と同じく各行 CR LF、
                         本人だけが読めるファイル。書き終えてから置き換える）。
                         - は標準出力。デバイスにはそのまま書き込む
      --crlf             標準出力でも各行を CR LF で終える
      --settings FILE    既定値をこの設定ファイルから読む
  -h, --help             この説明を表示する
      --version          バージョンを表示する

終了ステータス: 0 成功、1 書き込みの失敗、2 指定の誤り
マニュアル: man sortena-cli
</translation>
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
        <source>-l and -r cannot be given together.</source>
        <translation>-l と -r は一緒には指定できません。</translation>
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
</context>
</TS>
