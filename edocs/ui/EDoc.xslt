<?xml version="1.0" encoding="windows-1251"?>
<!-- The card of an e-document as a table, as the load wizard shows it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="windows-1251"/>

<xsl:template match="/">
  <xsl:variable name="card" select="//EDocInfo[1]"/>
  <html>
    <body>
      <h3>Карточка электронного документа</h3>
      <table border="1" cellspacing="0" cellpadding="3">
        <tr><td>Вид документа</td><td><xsl:value-of select="$card/DocType/DocName"/> (<xsl:value-of select="$card/DocType/DocTypeId"/>)</td></tr>
        <tr><td>Номер</td><td><xsl:value-of select="$card/DocNum"/></td></tr>
        <tr><td>Дата</td><td><xsl:value-of select="$card/DocDate"/></td></tr>
        <tr><td>Требуется подписей</td><td><xsl:value-of select="$card/CountSign"/></td></tr>
        <tr><td>Файл</td><td><xsl:value-of select="//EDocData[1]/@FileName"/></td></tr>
        <tr><td>Подписей</td><td><xsl:value-of select="count(//Signatures[1]/*)"/></td></tr>
        <xsl:call-template name="route">
          <xsl:with-param name="title">Отправитель</xsl:with-param>
          <xsl:with-param name="route" select="$card/DocSource"/>
        </xsl:call-template>
        <xsl:call-template name="route">
          <xsl:with-param name="title">Получатель</xsl:with-param>
          <xsl:with-param name="route" select="$card/Addressee"/>
        </xsl:call-template>
      </table>
    </body>
  </html>
</xsl:template>

<xsl:template name="route">
  <xsl:param name="title"/>
  <xsl:param name="route"/>
  <tr><th colspan="2" align="left"><xsl:value-of select="$title"/></th></tr>
  <tr><td>Организация</td><td><xsl:value-of select="$route/OrgInfo/OrgName"/></td></tr>
  <tr><td>УНП</td><td><xsl:value-of select="$route/OrgInfo/UNP"/></td></tr>
  <tr><td>Код организации</td><td><xsl:value-of select="$route/OrgInfo/UNK"/></td></tr>
  <tr><td>Финансовый орган</td><td><xsl:value-of select="$route/OrgInfo/FinId"/></td></tr>
  <tr><td>Код казначейства</td><td><xsl:value-of select="$route/OrgInfo/TreasuryCode"/></td></tr>
  <tr><td>Домен</td><td><xsl:value-of select="$route/Domen/DomenName"/> (<xsl:value-of select="$route/Domen/DomenId"/>)</td></tr>
</xsl:template>

</xsl:stylesheet>
