<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de_DE">
<context>
    <name>Form</name>
    <message>
        <source>Seitentitel</source>
        <translation>Page title</translation>
    </message>
    <message>
        <source>Verzeichnis</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Spalten</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>Bildbreite</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>%1: keine Zahl angegeben</source>
        <translation>%1: no number given</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; ist keine Zahl</source>
        <translation>%1: &apos;%2&apos; is not a number</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; liegt nicht zwischen -32768 und 32767</source>
        <translation>%1: &apos;%2&apos; is not between -32768 and 32767</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; ist kleiner als %3</source>
        <translation>%1: &apos;%2&apos; is below %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; darf kein &quot; enthalten</source>
        <translation>%1: &apos;%2&apos; must not contain &quot;</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; enthält Zeichen, die das Skript nicht schreiben kann</source>
        <translation>%1: &apos;%2&apos; holds characters the script cannot write</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; enthält Steuerzeichen (Zeilenumbruch, Tabulator ...)</source>
        <translation>%1: &apos;%2&apos; holds control characters (line breaks, tabs ...)</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; darf nicht mit - oder + beginnen</source>
        <translation>%1: &apos;%2&apos; must not begin with - or +</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; enthält . oder .. als Ordnerteil</source>
        <translation>%1: &apos;%2&apos; holds . or .. as a folder part</translation>
    </message>
    <message>
        <source>%1: kein Ordner angegeben</source>
        <translation>%1: no folder given</translation>
    </message>
    <message>
        <source>Der Ordner %1 existiert nicht.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht gelesen werden.</source>
        <translation>The folder %1 cannot be read.</translation>
    </message>
    <message>
        <source>Der Ordner %1 ist schreibgeschützt.</source>
        <translation>The folder %1 is read-only.</translation>
    </message>
    <message>
        <source>In den Ordner %1 kann nicht geschrieben werden.</source>
        <translation>The folder %1 cannot be written to.</translation>
    </message>
    <message>
        <source>In %1 gibt es schon eine index.htm, die nicht von QuillMora ist. Überschreiben?</source>
        <translation>%1 already holds an index.htm that QuillMora did not write. Overwrite it?</translation>
    </message>
    <message>
        <source>In %1 steht eine Galerie (index.htm). Mit der Übersicht überschreiben?</source>
        <translation>%1 holds a gallery (index.htm). Overwrite it with the overview?</translation>
    </message>
    <message>
        <source>In %1 steht eine Übersicht (index.htm). Mit der Galerie überschreiben?</source>
        <translation>%1 holds an overview (index.htm). Overwrite it with the gallery?</translation>
    </message>
    <message>
        <source>Keine JPEG-Bilder in %1. Trotzdem eine leere Galerie schreiben?</source>
        <translation>No JPEG pictures in %1. Write an empty gallery anyway?</translation>
    </message>
    <message>
        <source>Nichts geschrieben: Der Ordner existiert nicht.</source>
        <translation>Nothing written: the folder does not exist.</translation>
    </message>
    <message>
        <source>Nichts geschrieben: Der Ordner ist nicht lesbar.</source>
        <translation>Nothing written: the folder cannot be read.</translation>
    </message>
    <message>
        <source>Nichts geschrieben: Der Ordner ist schreibgeschützt.</source>
        <translation>Nothing written: the folder is read-only.</translation>
    </message>
    <message>
        <source>Nichts geschrieben: In den Ordner kann nicht geschrieben werden.</source>
        <translation>Nothing written: the folder cannot be written to.</translation>
    </message>
    <message>
        <source>Nichts geschrieben: %1 ist ungültig.</source>
        <translation>Nothing written: %1 is not valid.</translation>
    </message>
    <message>
        <source>Nichts geschrieben.</source>
        <translation>Nothing written.</translation>
    </message>
    <message>
        <source>index.htm öffnen</source>
        <translation>open index.htm</translation>
    </message>
    <message>
        <source>Abgebrochen: Ein neuerer Lauf im selben Ordner hat übernommen.</source>
        <translation>Cancelled: a newer run in the same folder took over.</translation>
    </message>
    <message>
        <source>Galerie mit Fehlern geschrieben (siehe Meldung).</source>
        <translation>Gallery written with errors (see the message).</translation>
    </message>
    <message>
        <source>Leere Galerie geschrieben.</source>
        <translation>Empty gallery written.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, Bilder nicht umgewandelt.</source>
        <translation>Gallery written, pictures not converted.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, 1 Bild wird umgewandelt.</source>
        <translation>Gallery written, 1 picture being converted.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 Bilder werden umgewandelt.</source>
        <translation>Gallery written, %1 pictures being converted.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, die Bilder werden umgewandelt …</source>
        <translation>Gallery written, converting the pictures …</translation>
    </message>
    <message>
        <source>Abgebrochen: %1 von %2 Bildern umgewandelt, die Galerie ist unvollständig</source>
        <translation>Cancelled: %1 of %2 pictures converted, the gallery is incomplete</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 von %2 Bildern umgewandelt.</source>
        <translation>Gallery written, %1 of %2 pictures converted.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, 1 Bild umgewandelt.</source>
        <translation>Gallery written, 1 picture converted.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 Bilder umgewandelt.</source>
        <translation>Gallery written, %1 pictures converted.</translation>
    </message>
    <message>
        <source>Übersicht mit Fehlern geschrieben (siehe Meldung).</source>
        <translation>Overview written with errors (see the message).</translation>
    </message>
    <message>
        <source>Übersicht geschrieben.</source>
        <translation>Overview written.</translation>
    </message>
    <message>
        <source>Übersicht geschrieben, 1 Ordner ohne Galerie.</source>
        <translation>Overview written, 1 folder without a gallery.</translation>
    </message>
    <message>
        <source>Übersicht geschrieben, %1 Ordner ohne Galerie.</source>
        <translation>Overview written, %1 folders without a gallery.</translation>
    </message>
    <message>
        <source>Ein neuerer Lauf im selben Ordner hat übernommen.</source>
        <translation>A newer run in the same folder took over.</translation>
    </message>
    <message>
        <source>Die Galerie wurde nicht geschrieben:</source>
        <translation>The gallery was not written:</translation>
    </message>
    <message>
        <source>Nicht alles an der Galerie ist gelungen.</source>
        <translation>Not all of the gallery worked.</translation>
    </message>
    <message>
        <source>Die Galerie ist geschrieben, mit Hinweisen.</source>
        <translation>The gallery is written, with notes.</translation>
    </message>
    <message>
        <source>Nicht alles an der Übersicht ist gelungen.</source>
        <translation>Not all of the overview worked.</translation>
    </message>
    <message>
        <source>Die Übersicht ist geschrieben, mit Hinweisen.</source>
        <translation>The overview is written, with notes.</translation>
    </message>
    <message>
        <source>Die Übersicht ist geschrieben.</source>
        <translation>The overview is written.</translation>
    </message>
    <message>
        <source>Ohne Galerie, daher nicht in der Übersicht:</source>
        <translation>Without a gallery, so not in the overview:</translation>
    </message>
    <message>
        <source>Das Bild %1 wurde nicht umgewandelt.</source>
        <translation>The picture %1 was not converted.</translation>
    </message>
    <message>
        <source>ImageMagick ist nicht installiert: Kein Bild wurde umgewandelt.</source>
        <translation>ImageMagick is not installed: no picture was converted.</translation>
    </message>
    <message>
        <source>Das Skript ließ sich nicht ausführen: Kein Bild wurde umgewandelt.</source>
        <translation>The script could not be run: no picture was converted.</translation>
    </message>
    <message>
        <source>Kein Browser ließ sich starten. Die Seite liegt hier:
%1</source>
        <translation>No browser could be started. The page is here:
%1</translation>
    </message>
    <message>
        <source>Bilder umwandeln in %1</source>
        <translation>Converting pictures in %1</translation>
    </message>
    <message>
        <source>Aktuelles Bild: %1</source>
        <translation>Current picture: %1</translation>
    </message>
    <message>
        <source>%1 / %2 Bilder</source>
        <translation>%1 / %2 pictures</translation>
    </message>
    <message>
        <source>Abgebrochen: %1 von 1 Bild umgewandelt, die Galerie ist unvollständig.</source>
        <translation>Cancelled: %1 of 1 picture converted, the gallery is incomplete.</translation>
    </message>
    <message>
        <source>Abgebrochen: %1 von %2 Bildern umgewandelt, die Galerie ist unvollständig.</source>
        <translation>Cancelled: %1 of %2 pictures converted, the gallery is incomplete.</translation>
    </message>
    <message>
        <source>Nichts umzuwandeln.</source>
        <translation>Nothing to convert.</translation>
    </message>
    <message>
        <source>Nichts umgewandelt.</source>
        <translation>Nothing converted.</translation>
    </message>
    <message>
        <source>Fertig: 1 Bild umgewandelt.</source>
        <translation>Done: 1 picture converted.</translation>
    </message>
    <message>
        <source>Fertig: %1 Bilder umgewandelt.</source>
        <translation>Done: %1 pictures converted.</translation>
    </message>
    <message>
        <source>Fertig: %1 von %2 Bildern umgewandelt, %3 mit Fehlern.</source>
        <translation>Done: %1 of %2 pictures converted, %3 with errors.</translation>
    </message>
    <message>
        <source>1 Bild mit Warnung.</source>
        <translation>1 picture with a warning.</translation>
    </message>
    <message>
        <source>%1 Bilder mit Warnungen.</source>
        <translation>%1 pictures with warnings.</translation>
    </message>
    <message>
        <source>1 Zeile des Skripts nicht ausgeführt.</source>
        <translation>1 line of the script not run.</translation>
    </message>
    <message>
        <source>%1 Zeilen des Skripts nicht ausgeführt.</source>
        <translation>%1 lines of the script not run.</translation>
    </message>
    <message>
        <source>Wird vorbereitet …</source>
        <translation>Preparing …</translation>
    </message>
    <message>
        <source>Wird abgebrochen …</source>
        <translation>Cancelling …</translation>
    </message>
    <message>
        <source>&amp;Galerie öffnen</source>
        <translation>&amp;Open gallery</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Alle Bilder sind umgewandelt; ImageMagick hat etwas angemerkt.</source>
        <translation>Every picture is converted; ImageMagick noted something.</translation>
    </message>
    <message>
        <source>Alle Bilder sind umgewandelt; siehe Details.</source>
        <translation>Every picture is converted; see Details.</translation>
    </message>
    <message>
        <source>Abgebrochen: %1 von 1 Bild umgewandelt, die Galerie ist unvollständig</source>
        <translation>Cancelled: %1 of 1 picture converted, the gallery is incomplete</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 von 1 Bild umgewandelt.</source>
        <translation>Gallery written, %1 of 1 picture converted.</translation>
    </message>
    <message>
        <source>Seitenverhältnis der Bilder, Breite zu Höhe</source>
        <translation>The pictures&apos; aspect ratio, width to height</translation>
    </message>
    <message>
        <source>Die Kopien auf die Bildbreite verkleinern</source>
        <translation>Scale the copies down to the picture width</translation>
    </message>
    <message>
        <source>Eine Übersicht über die Galerien der Unterordner schreiben</source>
        <translation>Write an overview of the subfolders&apos; galleries</translation>
    </message>
    <message>
        <source>Fertig: 1 Bild unverändert übernommen.</source>
        <translation>Done: 1 picture taken unchanged.</translation>
    </message>
    <message>
        <source>Fertig: %1 Bilder unverändert übernommen.</source>
        <translation>Done: %1 pictures taken unchanged.</translation>
    </message>
    <message>
        <source>Fertig: %1 umgewandelt, %2 unverändert übernommen.</source>
        <translation>Done: %1 converted, %2 taken unchanged.</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Die Bilder werden noch umgewandelt. Abbrechen und QuillMora schließen?</source>
        <translation>The pictures are still being converted. Cancel and close QuillMora?</translation>
    </message>
    <message>
        <source>Wählen Sie ihn in der Liste, oder legen Sie ihn zuerst an.</source>
        <translation>Choose it in the list, or create it first.</translation>
    </message>
    <message>
        <source>Galerie geschrieben; ImageMagick hat beim Bild %1 gewarnt.</source>
        <translation>Gallery written; ImageMagick warned about the picture %1.</translation>
    </message>
    <message>
        <source>Galerie geschrieben; ImageMagick hat bei %1 Bildern gewarnt, zuerst bei %2.</source>
        <translation>Gallery written; ImageMagick warned about %1 pictures, first %2.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, 1 Bild unverändert übernommen.</source>
        <translation>Gallery written, 1 picture taken unchanged.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 Bilder unverändert übernommen.</source>
        <translation>Gallery written, %1 pictures taken unchanged.</translation>
    </message>
    <message>
        <source>Galerie geschrieben, %1 umgewandelt, %2 unverändert übernommen.</source>
        <translation>Gallery written, %1 converted, %2 taken unchanged.</translation>
    </message>
    <message>
        <source>Das Bild %1 ist womöglich beschädigt: ImageMagick hat gewarnt.</source>
        <translation>The picture %1 may be damaged: ImageMagick warned.</translation>
    </message>
    <message>
        <source>In %1 gibt es schon Dateien, die nicht von QuillMora sind: %2. Überschreiben?</source>
        <translation>%1 already holds files QuillMora did not write: %2. Overwrite them?</translation>
    </message>
    <message>
        <source>Details (die Meldungen der Programme):</source>
        <translation>Details (the programs’ own messages):</translation>
    </message>
    <message>
        <source>ImageMagick gibt es bei https://imagemagick.org; danach „Start“ noch einmal.</source>
        <translation>ImageMagick is at https://imagemagick.org; then press “Start” again.</translation>
    </message>
    <message>
        <source>%1 ließ sich nicht schreiben.</source>
        <translation>%1 could not be written.</translation>
    </message>
    <message>
        <source>In %1 hält Zeile %2 Zeichen, die der Zeichensatz der Datei nicht kennt; sie stehen dort als „?“.</source>
        <translation>In %1, line %2 holds characters the file&apos;s code page lacks; they stand there as &quot;?&quot;.</translation>
    </message>
    <message>
        <source>Der Ordner %1 ist nicht lesbar.</source>
        <translation>The folder %1 cannot be read.</translation>
    </message>
    <message>
        <source>Der Ordner %1 ließ sich nicht für diesen Lauf belegen.</source>
        <translation>The folder %1 could not be taken for this run.</translation>
    </message>
    <message>
        <source>Der Inhalt des Ordners %1 ließ sich nicht lesen.</source>
        <translation>The contents of the folder %1 could not be read.</translation>
    </message>
    <message>
        <source>Die frühere Umwandlung in %1 ließ sich nicht beenden.</source>
        <translation>The earlier conversion in %1 could not be ended.</translation>
    </message>
    <message>
        <source>%1 wurde nicht gestartet: Dieser Lauf konnte es nicht schreiben.</source>
        <translation>%1 was not started: this run could not write it.</translation>
    </message>
    <message>
        <source>%1 ließ sich nicht starten.</source>
        <translation>%1 could not be started.</translation>
    </message>
    <message>
        <source>%1 Bilder eines früheren Laufs in %2 ließen sich nicht löschen, zuerst %3.</source>
        <translation>%1 pictures of an earlier run in %2 could not be deleted, first %3.</translation>
    </message>
    <message>
        <source>Das Bild %1 fehlt in der Galerie: Sein Name enthält ein Steuerzeichen.</source>
        <translation>The picture %1 is left out of the gallery: its name holds a control character.</translation>
    </message>
    <message>
        <source>Das Bild %1 fehlt in der Galerie: Sein Name enthält &quot; oder \.</source>
        <translation>The picture %1 is left out of the gallery: its name holds &quot; or \.</translation>
    </message>
    <message>
        <source>Das Bild %1 fehlt in der Galerie: Seine Akzente sind zerlegt gespeichert. Benennen Sie es um.</source>
        <translation>The picture %1 is left out of the gallery: its accents are stored decomposed. Rename it.</translation>
    </message>
    <message>
        <source>Das Bild %1 fehlt in der Galerie: Die Seiten können seinen Namen nicht schreiben.</source>
        <translation>The picture %1 is left out of the gallery: the pages cannot write its name.</translation>
    </message>
    <message>
        <source>%1 Bilder ab %2 fehlen in der Galerie: Sie fasst höchstens %3.</source>
        <translation>%1 pictures from %2 on are left out of the gallery: it holds at most %3.</translation>
    </message>
    <message>
        <source>Das Bild %1 fehlt in der Galerie: Sie nimmt nur .jpg-Dateien.</source>
        <translation>The picture %1 is left out of the gallery: it takes .jpg files only.</translation>
    </message>
    <message>
        <source>%1 Bilder mit der Endung .jpeg fehlen in der Galerie, zuerst %2: Sie nimmt nur .jpg-Dateien.</source>
        <translation>%1 pictures ending in .jpeg are left out of the gallery, first %2: it takes .jpg files only.</translation>
    </message>
    <message>
        <source>%1 ließ sich nicht lesen; der Ordner fehlt in der Übersicht.</source>
        <translation>%1 could not be read; the folder is left out of the overview.</translation>
    </message>
    <message>
        <source>Der Ordner %1 fehlt in der Übersicht: Die Seite kann seinen Namen nicht schreiben.</source>
        <translation>The folder %1 is left out of the overview: the page cannot write its name.</translation>
    </message>
    <message>
        <source>Die Vorschaubilder in %1 ließen sich nicht auflisten.</source>
        <translation>The thumbnails in %1 could not be listed.</translation>
    </message>
    <message>
        <source>%1 Unterordner fehlen in der Übersicht: Sie fasst höchstens %2.</source>
        <translation>%1 subfolders are left out of the overview: it holds at most %2.</translation>
    </message>
    <message>
        <source>Ein Fehler im Programm (siehe „Details“).</source>
        <translation>A fault of the program (see &quot;Details&quot;).</translation>
    </message>
    <message>
        <source>In %1 hat der Ordner %2 Bilder, aber keine Galerie. Jetzt seine Galerie mit diesen Einstellungen schreiben, dann die Übersicht?</source>
        <translation>In %1 the folder %2 has pictures but no gallery. Write its gallery now with these settings, then the overview?</translation>
    </message>
    <message>
        <source>In %1 haben %2 Ordner Bilder, aber keine Galerie (%3). Jetzt ihre Galerien mit diesen Einstellungen schreiben, dann die Übersicht?</source>
        <translation>In %1, %2 folders have pictures but no gallery (%3). Write their galleries now with these settings, then the overview?</translation>
    </message>
    <message>
        <source>Abgebrochen: Die Galerien sind unvollständig, die Übersicht ist nicht geschrieben.</source>
        <translation>Cancelled: the galleries are incomplete, the overview is not written.</translation>
    </message>
    <message>
        <source>Nicht alle Bilder der Galerien wurden umgewandelt.</source>
        <translation>Not every picture of the galleries was converted.</translation>
    </message>
    <message>
        <source>Nicht alles an den Galerien ist gelungen.</source>
        <translation>Not all of the galleries worked.</translation>
    </message>
    <message>
        <source>Die Galerien sind geschrieben, mit Hinweisen.</source>
        <translation>The galleries are written, with notes.</translation>
    </message>
    <message>
        <source>Galerien geschrieben, die Bilder werden umgewandelt …</source>
        <translation>Galleries written, converting the pictures …</translation>
    </message>
    <message>
        <source>Der Ordner %1 bekommt keine Galerie: Das Skript kann seinen Namen nicht schreiben.</source>
        <translation>The folder %1 gets no gallery: the script cannot write its name.</translation>
    </message>
    <message>
        <source>Die Galerie %1 ist geschrieben, aber die Übersicht nennt keinen Ordner mit einem Punkt im Namen.</source>
        <translation>The gallery %1 is written, but the overview names no folder with a dot in its name.</translation>
    </message>
</context>
<context>
    <name>quillmora::Quillmora</name>
    <message>
        <source>Seiten&amp;titel:</source>
        <translation>Page &amp;title:</translation>
    </message>
    <message>
        <source>&amp;Verzeichnis:</source>
        <translation>&amp;Folder:</translation>
    </message>
    <message>
        <source>S&amp;palten:</source>
        <translation>Col&amp;umns:</translation>
    </message>
    <message>
        <source>Verhältnis</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>&amp;4:3</source>
        <translation>&amp;4:3</translation>
    </message>
    <message>
        <source>&amp;3:2</source>
        <translation>&amp;3:2</translation>
    </message>
    <message>
        <source>&amp;Bildbreite:</source>
        <translation>&amp;Width:</translation>
    </message>
    <message>
        <source>&amp;Anpassen</source>
        <translation>&amp;Resize</translation>
    </message>
    <message>
        <source>&amp;Copyright:</source>
        <translation>&amp;Copyright:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Übersicht</source>
        <translation>&amp;Overview</translation>
    </message>
    <message>
        <source>… und %1 weitere (siehe Details)</source>
        <translation>… and %1 more (see Details)</translation>
    </message>
</context>
</TS>
